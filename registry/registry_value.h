#pragma once
// A value read from the registry: empty, a text, or a 32-bit signed number.

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace dravin {

class RegistryValue {
public:
    RegistryValue() = default;  // the empty state

    static RegistryValue text(std::wstring t) { return RegistryValue(Data(std::in_place_index<1>, std::move(t))); }
    static RegistryValue number(std::int32_t n) { return RegistryValue(Data(std::in_place_index<2>, n)); }

    bool isEmpty() const { return data_.index() == 0; }
    bool isText() const { return data_.index() == 1; }
    bool isNumber() const { return data_.index() == 2; }

    // Only valid in the matching state.
    const std::wstring& text() const { return std::get<1>(data_); }
    std::int32_t number() const { return std::get<2>(data_); }

    friend bool operator==(const RegistryValue&, const RegistryValue&) = default;

private:
    using Data = std::variant<std::monostate, std::wstring, std::int32_t>;
    explicit RegistryValue(Data d) : data_(std::move(d)) {}
    Data data_;
};

}  // namespace dravin
