#pragma once
// Fixed texts of the sign-up window's procedures.

#include <array>
#include <string_view>

namespace dravin {

inline constexpr std::wstring_view kNoZoneText = L"Kies een lokaal netnummer a.u.b.";
inline constexpr std::wstring_view kNoZoneTitle = L"Geen geldig netnummer";

inline constexpr std::wstring_view kWizardProgram = L"isignup.exe";

// The machine's key is spelled as Windows spells it there; the user's key in
// its own usual spelling.
inline constexpr std::wstring_view kMachineShellFolders =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
inline constexpr std::wstring_view kUserShellFolders =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// How the browser names the sign-up server's cookie files: user@tamvo[1].txt.
inline constexpr std::wstring_view kServerTag = L"tamvo";

inline constexpr std::array<std::wstring_view, 3> kShortcutNames = {
    L"\\Tamvo free Internet access.lnk",
    L"\\Tamvo acc\u00e8s Internet gratuit.lnk",
    L"\\Tamvo gratis Internettoegang.lnk",
};

}  // namespace dravin
