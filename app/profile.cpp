/*
 * Builds the dial-up profile and puts it on disk so that an existing one stays whole until the new
 * one is complete. profileText fills a fixed template with the area code and phone number,
 * converting each line to the 8-bit code page with CR LF after it. writeProfile goes
 * checkReplaceable, create, write, close, then replace onto the target. After creation, any
 * failure removes the ".new" file before raising the first error.
 */
#include "app/profile.h"

#include <array>

#include "app/run_time_error.h"
#include "base/codepage.h"

namespace dravin {

std::string profileText(std::wstring_view areaCode, std::wstring_view phoneNumber) {
    const std::wstring lines[] = {
        L"[Entry]",
        L"Entry_Name = Tamvo",
        L"Tamvo",
        L"",
        L"[User]",
        L"Requires_Logon = No",
        L"Name = register",
        L"Password = qz",
        L"",
        L"[Phone]",
        L"Dial_As_Is = No",
        L"Phone_Number = " + std::wstring(phoneNumber),
        L"Area_Code = " + std::wstring(areaCode),
        L"Country_Code = 32",
        L"Country_ID = 32",
        L"",
        L"[Device]",
        L"Type=lan",
        L"",
        L"[Server]",
        L"Type=PPP",
        L"SW_Compress = No",
        L"PW_Encrypt = No",
        L"SW_Encrypt = No",
        L"Negotiate_NetBEUI = No",
        L"Negotiate_IPX/SPX=no",
        L"Negotiate_TCP/IP=Yes",
        L"Disable_LCP = No",
        L"",
        L"[TCP/IP]",
        L"Specify_IP_Address = No",
        L"Specify_Server_Address = No",
        L"IP_Header_Compress = Yes",
        L"Gateway_On_Remote = Yes",
        L"DNS_Address=" + std::wstring(kPrimaryNameServer),
        L"DNS_Alt_Address=" + std::wstring(kSecondaryNameServer),
        L"[URL]",
        L"Signup=http://" + std::wstring(kSignupServer) + L":8080/nl/",
        L"[Branding]",
        L"Flags = 16319",
    };
    // A line added or dropped breaks the header's promise of 40 and fails the build.
    static_assert(std::size(lines) == 40);

    std::string text;
    for (const std::wstring& line : lines) {
        text += toCodePage(line);
        text += "\r\n";
    }
    return text;
}

void writeProfile(ProfileFiles& files, const std::wstring& path, std::string_view bytes) {
    must(files.checkReplaceable(path));

    const std::wstring fresh = path + L".new";
    ProfileFiles::Handle file = 0;
    must(files.create(fresh, file));

    Status status = files.write(file, bytes);
    // Always closed, even after a failed write; the write's error wins over the close's.
    const Status closed = files.close(file);
    if (status.ok()) status = closed;
    if (status.ok()) status = files.replace(fresh, path);
    if (!status.ok()) {
        files.remove(fresh);
        must(status);
    }
}

}  // namespace dravin
