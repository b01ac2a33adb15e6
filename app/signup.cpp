// The sign-up window's procedures: the zone choice, the profile, the hand-off
// to the connection wizard, the cookie check and the shortcut removal.

#include <optional>

#include "app/program.h"
#include "app/run_time_error.h"
#include "app/signup_constants.h"
#include "app/zones.h"

namespace dravin {

std::optional<std::wstring> folderText(const RegistryValue& value) {
    if (!value.isText()) return std::nullopt;
    std::wstring folder = value.text();
    // Some installers pad the value with several NULs; a path holds none, so
    // the folder ends at the first.
    if (const std::size_t nul = folder.find(L'\0'); nul != std::wstring::npos) folder.erase(nul);
    if (folder.empty()) return std::nullopt;
    return folder;
}

void frmDravinnl::imgCancel_Click() { program_.end(); }

void frmDravinnl::imgProceed_Click() {
    must(program_.ui().areaText(areaChoice));
    if (areaChoice.empty()) {
        must(program_.ui().messageBox(kNoZoneText, kNoZoneTitle, kMbOkExclamation));
        return;
    }
    if (const ZoneGroup* group = findZoneGroup(areaChoice)) {
        areaCode = group->areaCode;
        phoneNumber = group->phoneNumber;
        dodravin();
    }
}

FileTool& frmDravinnl::signupFileTool() {
    if (!signupTool_) signupTool_ = program_.newFileTool();
    return *signupTool_;
}

FileTool& frmDravinnl::iconFileTool() {
    if (!iconTool_) iconTool_ = program_.newFileTool();
    return *iconTool_;
}

void frmDravinnl::dodravin() {
    // The profile, complete and closed before anything else happens.
    std::wstring folder;
    must(program_.systemInfo().TargetFolder(folder));
    const std::wstring profilePath = folder + std::wstring(kProfileName);
    writeProfile(program_.platform().files, profilePath, profileText(areaCode, phoneNumber));

    // The connection wizard takes over; its outcome shows only in the cookies.
    must(program_.ui().hide(Form::frmDravinnl));
    FileTool& tool = signupFileTool();
    must(tool.Path(std::wstring(kWizardProgram)));
    std::int32_t started = 0;
    must(tool.Run(profilePath, L"", 1, L"", 0, started));
    must(tool.WaitForExit());

    RegistryFunctions& registry = program_.platform().registry;
    commonDesktopDir = getKeyValue(registry, HKEY_LOCAL_MACHINE_ROOT, kMachineShellFolders, L"Common Desktop");
    userDesktopDir = getKeyValue(registry, HKEY_CURRENT_USER_ROOT, kUserShellFolders, L"Desktop");
    cookiesDir = getKeyValue(registry, HKEY_CURRENT_USER_ROOT, kUserShellFolders, L"Cookies");

    cookieFound = 0;
    // A cookie folder the registry does not name is not searched.
    if (const std::optional<std::wstring> cookies = folderText(cookiesDir)) {
        const std::wstring withTag = std::wstring(L"@") + std::wstring(kServerTag);
        const std::wstring endings[] = {withTag + L"[1].txt", withTag + L".txt"};
        for (int slot = 1; slot <= 4; ++slot) {
            std::wstring user;
            if (slot <= 2) must(program_.systemInfo().UserName(user));
            else user = L"AnyUser";
            cookieFiles[slot] = *cookies + L"\\" + user + endings[(slot - 1) % 2];
        }
        for (cookieIndex = 1; cookieIndex <= 4; ++cookieIndex) {
            bool exists = false;
            must(tool.Path(cookieFiles[cookieIndex]));
            must(tool.Exists(exists));
            if (exists) cookieFound = 1;
        }
    }

    if (cookieFound == 1) searchAndDeleteIcon();
    program_.end();
}

void frmDravinnl::searchAndDeleteIcon() {
    // Where the same shortcut stands on both desktops, only the all-users one
    // goes; a desktop the registry does not name is not searched.
    const std::optional<std::wstring> desktops[] = {folderText(commonDesktopDir), folderText(userDesktopDir)};
    for (std::wstring_view name : kShortcutNames) {
        for (const std::optional<std::wstring>& desktop : desktops) {
            if (!desktop) continue;
            const std::wstring path = *desktop + std::wstring(name);
            FileTool& tool = iconFileTool();
            bool exists = false;
            must(tool.Path(path));
            must(tool.Exists(exists));
            if (exists) {
                must(tool.Delete());
                break;
            }
        }
    }
    program_.end();
}

}  // namespace dravin
