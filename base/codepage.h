#pragma once
// The one place where the program's 16-bit text meets the system's 8-bit
// code page: the registry's 8-bit functions and the profile file use it.
// On Windows it is the ANSI code page; on the host it is Windows-1252, the
// ANSI code page of Western European Windows.

#include <string>
#include <string_view>

namespace dravin {

// Characters that the code page cannot hold become '?', as the system does.
std::string toCodePage(std::wstring_view text);
std::wstring fromCodePage(std::string_view bytes);

}  // namespace dravin
