// The sign-up window: the zone choice, the profile on disk, the hand-off to
// the wizard stand-in, the cookie check and the removal of the shortcuts.

#include <gtest/gtest.h>

#include <string>

#include "app/profile.h"
#include "app/zones.h"
#include "tests/e2e/driver.h"

namespace e2e {
namespace {

// What the program means to write for a zone, as the program states it.
std::string expectedProfile(const std::wstring& zone) {
    const dravin::ZoneGroup* group = dravin::findZoneGroup(zone);
    if (!group) return {};
    return dravin::profileText(group->areaCode, group->phoneNumber);
}

std::vector<std::string> linesOf(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    if (start != bytes.size()) lines.push_back(bytes.substr(start));  // a line without its CR LF
    return lines;
}

// Opens the sign-up window, chooses `zone` and clicks proceed; the sign-up
// window, or null when it did not come or the zone could not be chosen.
HWND proceedWithZone(const DravinProcess& dravin, const std::wstring& zone) {
    HWND signup = openSignup(dravin);
    if (!signup || !chooseZoneDirectly(signup, zone)) return nullptr;
    clickClient(signup, centreOf(kSignupProceed));
    return signup;
}

const std::wstring kEnglish = L"Tamvo free Internet access.lnk";
const std::wstring kFrench = L"Tamvo acc\u00e8s Internet gratuit.lnk";
const std::wstring kDutch = L"Tamvo gratis Internettoegang.lnk";

TEST(ZoneList, OpensEmptyWithTheFortyZonesInTheirOrderAndTheFocus) {
    Scene scene(L"zone-list");
    DravinProcess dravin = scene.start();
    HWND signup = openSignup(dravin);
    ASSERT_NE(signup, nullptr);

    EXPECT_EQ(zoneListText(signup), L"");
    ASSERT_EQ(zoneListCount(signup), 40);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(zoneListItem(signup, i), dravin::kZoneList[static_cast<std::size_t>(i)]);
    // Not sorted as text: "09" stands before "010".
    EXPECT_EQ(zoneListItem(signup, 3), L"09");
    EXPECT_EQ(zoneListItem(signup, 4), L"010");

    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    ASSERT_TRUE(GetGUIThreadInfo(GetWindowThreadProcessId(signup, nullptr), &gui));
    EXPECT_EQ(gui.hwndFocus, zoneList(signup));

    clickClient(signup, centreOf(kSignupCancel));
    EXPECT_TRUE(dravin.waitForExit());
}

TEST(ZoneChoice, ProceedWithoutZoneAsksForOneThenTheChosenZoneIsWritten) {
    Scene scene(L"no-zone");
    DravinProcess dravin = scene.start();
    HWND signup = openSignup(dravin);
    ASSERT_NE(signup, nullptr);

    // Twice: the box comes each time and the window stays as it was.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        clickClient(signup, centreOf(kSignupProceed));
        HWND box = waitForMessageBox(dravin.id());
        ASSERT_NE(box, nullptr);
        const MessageBoxInfo info = readMessageBox(box);
        EXPECT_EQ(info.text, L"Kies een lokaal netnummer a.u.b.");
        EXPECT_EQ(info.title, L"Geen geldig netnummer");
        EXPECT_EQ(info.buttons, std::vector<std::wstring>{L"OK"});
        EXPECT_EQ(info.buttonIds, std::vector<int>{IDOK});
        EXPECT_EQ(info.icon, BoxIcon::exclamation);
        EXPECT_EQ(info.owner, signup);
        EXPECT_TRUE(IsWindowVisible(signup));
        EXPECT_FALSE(fileExists(scene.profilePath()));

        ASSERT_TRUE(pressOk(box));
        EXPECT_TRUE(dravin.running());
        EXPECT_TRUE(IsWindowVisible(signup));
        EXPECT_EQ(zoneListText(signup), L"");
    }

    // Then with a zone chosen on the keyboard, as a person would.
    ASSERT_TRUE(chooseZoneByKeyboard(signup, L"051"));
    clickClient(signup, centreOf(kSignupProceed));
    ASSERT_TRUE(dravin.waitForExit());

    const std::string profile = readFile(scene.profilePath());
    EXPECT_EQ(profile, expectedProfile(L"051"));
    const std::vector<std::string> lines = linesOf(profile);
    ASSERT_EQ(lines.size(), 40u);
    // The group's area code, not the zone chosen.
    EXPECT_EQ(lines[12], "Area_Code = 056");
    EXPECT_EQ(lines[0], "[Entry]");
    EXPECT_EQ(lines[39], "Flags = 16319");
    EXPECT_EQ(profile.substr(profile.size() - 2), "\r\n");
    EXPECT_EQ(filesIn(scene.temp), std::vector<std::wstring>{L"tamvoreg.isp"});
}

// A zone picked by the mouse in the opened list, and one whose group stores
// another area code.
struct PickCase {
    const char* name;
    const wchar_t* zone;
    bool byMouse;
    const char* areaLine;
};

class ZonePick : public ::testing::TestWithParam<PickCase> {};

TEST_P(ZonePick, WritesTheGroupsProfile) {
    const PickCase& c = GetParam();
    Scene scene(widen(c.name));
    DravinProcess dravin = scene.start();
    HWND signup = openSignup(dravin);
    ASSERT_NE(signup, nullptr);

    if (c.byMouse) ASSERT_TRUE(chooseZoneByMouse(signup, c.zone));
    else ASSERT_TRUE(chooseZoneDirectly(signup, c.zone));
    // Choosing alone does nothing.
    EXPECT_TRUE(staysFalse([&] { return !dravin.running() || fileExists(scene.profilePath()); }, 500));

    clickClient(signup, centreOf(kSignupProceed));
    ASSERT_TRUE(dravin.waitForExit());
    const std::string profile = readFile(scene.profilePath());
    EXPECT_EQ(profile, expectedProfile(c.zone));
    const std::vector<std::string> lines = linesOf(profile);
    ASSERT_EQ(lines.size(), 40u);
    EXPECT_EQ(lines[12], c.areaLine);
}

INSTANTIATE_TEST_SUITE_P(Zones, ZonePick,
                         ::testing::Values(PickCase{"mouse_09", L"09", true, "Area_Code = 09"},
                                           PickCase{"direct_010", L"010", false, "Area_Code = 081"},
                                           PickCase{"direct_089", L"089", false, "Area_Code = 011"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Profile, ReplacesALongerFormerProfileWhole) {
    Scene scene(L"replace");
    writeFile(scene.profilePath(), std::string(10000, 'x') + "\r\n[Entry]\r\nOld = yes\r\n");
    DravinProcess dravin = scene.start();
    HWND signup = openSignup(dravin);
    ASSERT_NE(signup, nullptr);
    ASSERT_TRUE(chooseZoneDirectly(signup, L"02"));
    clickClient(signup, centreOf(kSignupProceed));
    ASSERT_TRUE(dravin.waitForExit());
    EXPECT_EQ(readFile(scene.profilePath()), expectedProfile(L"02"));
    EXPECT_EQ(filesIn(scene.temp), std::vector<std::wstring>{L"tamvoreg.isp"});
}

TEST(Profile, ReadOnlyFormerProfileIsARunTimeErrorWhileTheWindowStands) {
    Scene scene(L"read-only");
    const std::string former = "[Entry]\r\nEntry_Name = Former\r\n";
    writeFile(scene.profilePath(), former);
    setReadOnly(scene.profilePath(), true);
    DravinProcess dravin = scene.start();
    HWND signup = proceedWithZone(dravin, L"02");
    ASSERT_NE(signup, nullptr);

    HWND box = waitForMessageBox(dravin.id());
    ASSERT_NE(box, nullptr);
    const MessageBoxInfo info = readMessageBox(box);
    EXPECT_EQ(info.title, L"Dravin");
    const std::wstring opening = L"Run-time error '";
    ASSERT_EQ(info.text.substr(0, opening.size()), opening) << narrow(info.text);
    const std::size_t close = info.text.find(L"':\n\n");
    ASSERT_NE(close, std::wstring::npos) << narrow(info.text);
    EXPECT_GT(close, opening.size()) << "no error number";
    EXPECT_GT(info.text.size(), close + 4) << "no error text";
    EXPECT_EQ(info.buttons, std::vector<std::wstring>{L"OK"});
    // Reported while the sign-up window is still on screen.
    EXPECT_TRUE(IsWindowVisible(signup));
    EXPECT_EQ(info.owner, signup);

    ASSERT_TRUE(pressOk(box));
    ASSERT_TRUE(dravin.waitForExit());
    EXPECT_EQ(readFile(scene.profilePath()), former);
    EXPECT_EQ(filesIn(scene.temp), std::vector<std::wstring>{L"tamvoreg.isp"}) << "a partial file was left";
    EXPECT_FALSE(folderExists(scene.record)) << "the wizard was run";
}

// While the run-time error box stands, its own loop dispatches what is queued
// for the hidden sign-up window: a press and release on its proceed button
// must not send the zone a second time.
TEST(Profile, AClickQueuedWhileTheErrorBoxStandsIsDropped) {
    Scene scene(L"queued-click");
    // Registered where there is no program: the wizard cannot be started.
    RegistryOverride wizard(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\isignup.exe",
                            L"", joinPath(scene.root, L"missing\\isignup.exe"));
    DravinProcess dravin = scene.start();
    HWND signup = proceedWithZone(dravin, L"02");
    ASSERT_NE(signup, nullptr);

    HWND box = waitForMessageBox(dravin.id());
    ASSERT_NE(box, nullptr);
    const std::wstring text = readMessageBox(box).text;
    ASSERT_NE(text.find(L"isignup.exe cannot be started"), std::wstring::npos) << narrow(text);
    ASSERT_FALSE(IsWindowVisible(signup));
    // Written once already; a second sending would write it again.
    ASSERT_TRUE(DeleteFileW(scene.profilePath().c_str()));

    const POINT proceed = centreOf(kSignupProceed);
    ASSERT_TRUE(PostMessageW(signup, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(proceed.x, proceed.y)));
    ASSERT_TRUE(PostMessageW(signup, WM_LBUTTONUP, 0, MAKELPARAM(proceed.x, proceed.y)));
    EXPECT_TRUE(staysFalse([&] { return windowsOf(dravin.id(), kMessageBoxClass, true).size() > 1; }))
        << "a second box came";
    EXPECT_FALSE(fileExists(scene.profilePath())) << "the zone was sent again";

    ASSERT_TRUE(pressOk(box));
    EXPECT_TRUE(dravin.waitForExit());
}

// The road through the wizard stand-in.

struct Desktops {
    std::vector<std::wstring> common;
    std::vector<std::wstring> user;
};

Desktops putShortcuts(const Scene& scene, const Desktops& shortcuts) {
    for (const std::wstring& name : shortcuts.common) writeFile(joinPath(scene.commonDesktop, name), "common");
    for (const std::wstring& name : shortcuts.user) writeFile(joinPath(scene.userDesktop, name), "user");
    return {filesIn(scene.commonDesktop), filesIn(scene.userDesktop)};
}

void signUp(DravinProcess& dravin, const std::wstring& zone) {
    ASSERT_NE(proceedWithZone(dravin, zone), nullptr);
    ASSERT_TRUE(dravin.waitForExit());
    EXPECT_LT(dravin.exitCode(), 0xC0000000u) << "the program crashed";
}

TEST(SignupRoad, WithoutCookieHandsOverTheProfileAndLeavesTheDesktops) {
    // A blank in the folder's name: the wizard must still get one argument.
    Scene scene(L"no-cookie", L"temp with blank");
    const Desktops before = putShortcuts(scene, {{kEnglish, kFrench, kDutch, L"other.lnk"}, {kEnglish, kDutch}});
    DravinProcess dravin = scene.start();
    ASSERT_NO_FATAL_FAILURE(signUp(dravin, L"068"));

    EXPECT_EQ(readFile(scene.profilePath()), expectedProfile(L"068"));
    EXPECT_EQ(readFile(joinPath(scene.record, L"args.txt")), "1\n" + narrow(scene.profilePath()) + "\n");
    EXPECT_EQ(readFile(joinPath(scene.record, L"profile.isp")), expectedProfile(L"068"))
        << "the profile was not complete when the wizard ran";
    EXPECT_EQ(filesIn(scene.commonDesktop), before.common);
    EXPECT_EQ(filesIn(scene.userDesktop), before.user);
}

TEST(SignupRoad, WithCookieRemovesEachShortcutFromOneDesktop) {
    Scene scene(L"cookie");
    putShortcuts(scene, {{kEnglish, kDutch, L"other.lnk", L"Tamvo.lnk"}, {kEnglish, kFrench, L"mine.txt"}});
    DravinProcess dravin =
        scene.start({{L"ISIGNUP_COOKIES", joinPath(scene.cookies, L"AnyUser@tamvo.txt")}});
    ASSERT_NO_FATAL_FAILURE(signUp(dravin, L"02"));

    ASSERT_TRUE(fileExists(joinPath(scene.record, L"args.txt"))) << "the wizard did not run";
    // English on both: only the all-users copy goes. Dutch only there: gone.
    // French only on the user's desktop: gone from there.
    EXPECT_EQ(filesIn(scene.commonDesktop), (std::vector<std::wstring>{L"Tamvo.lnk", L"other.lnk"}));
    EXPECT_EQ(filesIn(scene.userDesktop), (std::vector<std::wstring>{kEnglish, L"mine.txt"}));
    EXPECT_EQ(readFile(joinPath(scene.userDesktop, kEnglish)), "user");
    // The cookie is only looked at.
    EXPECT_TRUE(fileExists(joinPath(scene.cookies, L"AnyUser@tamvo.txt")));
}

TEST(SignupRoad, WindowHiddenWhileTheWizardRunsAndTheProgramEndsAfterIt) {
    Scene scene(L"hidden");
    // A cookie from before, so that the check after the wizard has work to do.
    writeFile(joinPath(scene.cookies, L"AnyUser@tamvo.txt"), "cookie\n");
    writeFile(joinPath(scene.commonDesktop, L"Tamvo free Internet access.lnk"), "shortcut");
    // The stand-in would wait for minutes; the test ends it.
    DravinProcess dravin = scene.start({{L"ISIGNUP_WAIT_MS", L"120000"}});
    HWND signup = openSignup(dravin);
    ASSERT_NE(signup, nullptr);
    ASSERT_TRUE(chooseZoneDirectly(signup, L"04"));
    clickClient(signup, centreOf(kSignupProceed));

    ASSERT_TRUE(waitUntil([&] { return !childProcesses(dravin.id()).empty(); })) << "the wizard did not start";
    const std::vector<DWORD> wizards = childProcesses(dravin.id());
    ASSERT_EQ(wizards.size(), 1u);
    EXPECT_TRUE(waitUntil([&] { return !IsWindowVisible(signup); })) << "the window stays on screen";
    EXPECT_TRUE(IsWindow(signup)) << "the window was unloaded, not hidden";
    EXPECT_EQ(readFile(scene.profilePath()), expectedProfile(L"04"));
    // Still waiting, with nothing on screen.
    EXPECT_TRUE(staysFalse([&] { return !dravin.running() || !windowsOf(dravin.id(), nullptr, true).empty(); }));

    // Other programs still get their answers meanwhile, and a close sent to
    // the hidden window does not cut the sign-up short.
    DWORD_PTR answer = 0;
    EXPECT_NE(SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Environment"),
                                  SMTO_ABORTIFHUNG, 5000, &answer),
              0)
        << "a broadcast went unanswered";
    EXPECT_NE(SendMessageTimeoutW(signup, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer), 0);
    EXPECT_TRUE(staysFalse([&] { return !dravin.running() || !IsWindow(signup); }))
        << "a close from elsewhere ended the waiting program";

    ASSERT_TRUE(endProcess(wizards.front()));
    if (!dravin.waitForExit()) {
        const HWND box = waitForMessageBox(dravin.id(), 0);
        ADD_FAILURE() << "the program did not end after the wizard"
                      << (box ? "; it shows: " + narrow(readMessageBox(box).text) : std::string());
    }
    EXPECT_FALSE(fileExists(joinPath(scene.commonDesktop, L"Tamvo free Internet access.lnk")))
        << "the cookie check did not run after the wizard";
}

}  // namespace
}  // namespace e2e
