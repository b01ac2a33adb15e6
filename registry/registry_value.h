#pragma once
// A value read from the registry: empty, a text, or a 32-bit signed number.

#include <cstdint>
#include <string>
#include <utility>

namespace dravin {

// A tag with its two payloads rather than a std::variant: GCC 12 reports the
// variant's move assignment as maybe-uninitialized at -O2, a false positive
// that would stand in every build log.
class RegistryValue {
public:
    RegistryValue() = default;  // the empty state

    static RegistryValue text(std::wstring t) {
        RegistryValue v(Kind::text);
        v.text_ = std::move(t);
        return v;
    }
    static RegistryValue number(std::int32_t n) {
        RegistryValue v(Kind::number);
        v.number_ = n;
        return v;
    }

    bool isEmpty() const { return kind_ == Kind::empty; }
    bool isText() const { return kind_ == Kind::text; }
    bool isNumber() const { return kind_ == Kind::number; }

    // Only meaningful in the matching state; the other payload stays at its
    // default, so comparing every member compares the values.
    const std::wstring& text() const { return text_; }
    std::int32_t number() const { return number_; }

    friend bool operator==(const RegistryValue&, const RegistryValue&) = default;

private:
    enum class Kind { empty, text, number };
    explicit RegistryValue(Kind kind) : kind_(kind) {}

    Kind kind_ = Kind::empty;
    std::wstring text_;
    std::int32_t number_ = 0;
};

}  // namespace dravin
