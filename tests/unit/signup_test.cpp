// The sign-up window's procedures against the fake platform: the zone choice,
// the profile, the hand-off to the wizard, the cookie check and the shortcut
// removal.

#include <gtest/gtest.h>

#include <algorithm>

#include "app/signup_constants.h"
#include "support/fake_platform.h"

namespace dravin::fakes {
namespace {

// The default target folder "C:\\Temp" of FakeComponent, joined with "\\tamvoreg.isp".
const std::wstring kProfile = L"C:\\Temp\\tamvoreg.isp";
// The shell-folder key paths are held as wide strings so that setText and setRaw can convert them
// to the code page.
const std::wstring kMachineKey = std::wstring(kMachineShellFolders);
const std::wstring kUserKey = std::wstring(kUserShellFolders);

// Builds the exact bytes of the profile, with CRLF line endings. Only the phone number and area
// code vary, and blank lines fall only where this text puts them, so any edit must match the
// program byte for byte.
std::string expectedProfile(const std::string& phone, const std::string& area) {
    return "[Entry]\r\nEntry_Name = Tamvo\r\nTamvo\r\n\r\n"
           "[User]\r\nRequires_Logon = No\r\nName = register\r\nPassword = qz\r\n\r\n"
           "[Phone]\r\nDial_As_Is = No\r\nPhone_Number = " + phone + "\r\nArea_Code = " + area +
           "\r\nCountry_Code = 32\r\nCountry_ID = 32\r\n\r\n"
           "[Device]\r\nType=lan\r\n\r\n"
           "[Server]\r\nType=PPP\r\nSW_Compress = No\r\nPW_Encrypt = No\r\nSW_Encrypt = No\r\n"
           "Negotiate_NetBEUI = No\r\nNegotiate_IPX/SPX=no\r\nNegotiate_TCP/IP=Yes\r\nDisable_LCP = No\r\n\r\n"
           "[TCP/IP]\r\nSpecify_IP_Address = No\r\nSpecify_Server_Address = No\r\nIP_Header_Compress = Yes\r\n"
           "Gateway_On_Remote = Yes\r\nDNS_Address=198.51.100.10\r\nDNS_Alt_Address=198.51.100.11\r\n"
           "[URL]\r\nSignup=http://203.0.113.80:8080/nl/\r\n"
           "[Branding]\r\nFlags = 16319\r\n";
}

// Returns log.size() when the entry is absent, so an absent entry compares after every present
// one.
std::size_t indexOf(const Log& log, const std::wstring& entry) {
    return static_cast<std::size_t>(std::find(log.begin(), log.end(), entry) - log.begin());
}

bool logged(const Log& log, const std::wstring& entry) { return indexOf(log, entry) < log.size(); }

// A harness on the sign-up window with the shell folders of a usual machine.
struct Signup : Harness {
    // Seeds all three shell folders with setText, which stores each with its NUL. It then goes to
    // the sign-up window and clears the log, so tests see only what follows.
    Signup() {
        registry.setText(HKEY_LOCAL_MACHINE_ROOT, kMachineKey, L"Common Desktop", L"C:\\Users\\Public\\Desktop");
        registry.setText(HKEY_CURRENT_USER_ROOT, kUserKey, L"Desktop", L"C:\\Users\\anna\\Desktop");
        registry.setText(HKEY_CURRENT_USER_ROOT, kUserKey, L"Cookies", L"C:\\Cookies");
        toSignup();
        log.clear();
    }
    // The zone becomes the text that areaText returns to the program. The return value tells
    // whether the click ended the program.
    bool proceed(const std::wstring& zone) {
        ui.listText = zone;
        return ends([&] { program.click(Form::frmDravinnl, Control::imgProceed); });
    }
};

TEST(ZoneChoice, ProceedWithoutAZoneAsksForOneAndKeepsTheWindow) {
    Signup h;
    // A second click shows that each empty proceed opens one more box and nothing else changes.
    for (int click = 1; click <= 2; ++click) {
        EXPECT_FALSE(h.proceed(L""));
        ASSERT_EQ(h.ui.boxes.size(), static_cast<std::size_t>(click));
        EXPECT_EQ(h.ui.boxes.back().text, L"Kies een lokaal netnummer a.u.b.");
        EXPECT_EQ(h.ui.boxes.back().title, L"Geen geldig netnummer");
        EXPECT_EQ(h.ui.boxes.back().flags, 0x30u);
    }
    EXPECT_EQ(h.ui.visible, std::set<Form>{Form::frmDravinnl});
    EXPECT_TRUE(h.program.dravin.areaCode.empty());
    EXPECT_TRUE(h.program.dravin.phoneNumber.empty());
    EXPECT_TRUE(h.files.files.empty());
}

TEST(Profile, HoldsTheGroupsAreaCodeAndNumberByteForByte) {
    const struct {
        const wchar_t* zone;
        const char* phone;
        const char* area;
    } cases[] = {{L"02", "5550102", "02"}, {L"051", "555021", "056"}, {L"010", "555059", "081"},
                 {L"069", "555059", "065"}, {L"019", "5550110", "04"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.phone));
        Signup h;
        EXPECT_TRUE(h.proceed(c.zone));
        EXPECT_EQ(h.files.files.at(kProfile), expectedProfile(c.phone, c.area));
        // The ".new" file written beside the profile has been replaced into place, so only the
        // profile is left.
        EXPECT_EQ(h.files.files.size(), 1u) << "the file written beside it is gone";
    }
}

TEST(Profile, HasFiveHundredEightyTwoFixedBytes) {
    // These are the two DNS addresses, the sign-up host and the password. std::size counts a wide
    // literal's terminating NUL, hence each -1. profileText with empty phone and area, minus
    // these, leaves 582 bytes.
    const std::size_t variable = std::size(L"198.51.100.10") - 1 + std::size(L"198.51.100.11") - 1 +
                                 std::size(L"203.0.113.80") - 1 + std::size(L"qz") - 1;
    EXPECT_EQ(profileText(L"", L"").size() - variable, 582u);
}

TEST(Profile, PathIsTheFolderTextAndTheNameUnaltered) {
    // A backslash is always added after the folder text. So "C:\\Temp\\" gives a doubled
    // backslash, and "" gives a path that begins "\\tamvoreg.isp".
    for (const std::wstring folder : {L"C:\\Temp\\", L"", L"D:\\a b"}) {
        Signup h;
        h.component.targetFolder = folder;
        EXPECT_TRUE(h.proceed(L"03"));
        EXPECT_TRUE(h.files.files.count(folder + L"\\tamvoreg.isp"));
    }
}

// A failure anywhere on the way to the new profile leaves the former one whole,
// leaves nothing else behind, is reported while the window still shows, and
// the wizard never runs.
TEST(Profile, AFailedWriteKeepsTheFormerProfile) {
    const std::wstring fresh = kProfile + L".new";
    // The profile steps in the order the program takes them. Each one in turn is made to fail.
    const std::wstring steps[] = {L"TargetFolder",        L"new SystemInfo", L"checkReplaceable " + kProfile,
                                  L"create " + fresh,     L"write",          L"close",
                                  L"replace " + fresh + L" " + kProfile};
    for (const std::wstring& step : steps) {
        SCOPED_TRACE(std::string(step.begin(), step.end()));
        Signup h;
        // A former profile is seeded so the test can check that it survives the failure.
        h.files.files[kProfile] = "former profile, longer than a line\r\n";
        // On a failing "write" the fake still stores half the text. The exact map comparison below
        // therefore shows the partial ".new" file is removed too.
        h.failures[step] = Status::failure(61, L"Disk full");
        EXPECT_TRUE(h.proceed(L"02"));
        EXPECT_EQ(h.files.files, (std::map<std::wstring, std::string>{{kProfile, "former profile, longer than a line\r\n"}}));
        ASSERT_EQ(h.ui.boxes.size(), 1u);
        EXPECT_EQ(h.ui.boxes[0].text, L"Run-time error '61':\n\nDisk full");
        EXPECT_TRUE(h.ui.visible.count(Form::frmDravinnl)) << "shown while the error is reported";
        EXPECT_FALSE(logged(h.log, L"hide frmDravinnl"));
        EXPECT_EQ(h.log.back(), L"end");
    }
}

TEST(Profile, AnExistingProfileIsReplacedWhole) {
    Signup h;
    // Longer than the new profile, so a result equal to the new text proves that no tail of the
    // old content is left.
    h.files.files[kProfile] = std::string(4000, 'x');
    EXPECT_TRUE(h.proceed(L"02"));
    EXPECT_EQ(h.files.files.at(kProfile), expectedProfile("5550102", "02"));
}

TEST(HandOff, HidesRunsTheWizardOnTheProfileAndWaitsBeforeLooking) {
    Signup h;
    EXPECT_TRUE(h.proceed(L"02"));
    const Log& log = h.log;
    const std::size_t written = indexOf(log, L"close");
    const std::size_t hidden = indexOf(log, L"hide frmDravinnl");
    // Run is logged as arguments|directory|showCommand|verb|flags. Here the directory and verb are
    // empty, the show command is 1 and the flags are 0.
    const std::size_t run = indexOf(log, L"tool1.Run " + kProfile + L"||1||0");
    const std::size_t waited = indexOf(log, L"tool1.WaitForExit");
    ASSERT_LT(waited, log.size());
    // The new profile is moved into place before the window hides.
    EXPECT_LT(indexOf(log, L"replace " + kProfile + L".new " + kProfile), hidden);
    EXPECT_LT(written, hidden);
    // The hide, the tool's creation, its Path, Run and WaitForExit must be consecutive log
    // entries.
    EXPECT_EQ(log[hidden + 1], L"new tool1");
    EXPECT_EQ(log[hidden + 2], L"tool1.Path isignup.exe");
    EXPECT_EQ(hidden + 3, run);
    EXPECT_EQ(run + 1, waited);
    // All four candidates in order, each asked of the tool that ran the wizard.
    const Log expected = {
        L"UserName",
        L"UserName",
        L"tool1.Path C:\\Cookies\\anna@tamvo[1].txt",
        L"tool1.Exists",
        L"tool1.Path C:\\Cookies\\anna@tamvo.txt",
        L"tool1.Exists",
        L"tool1.Path C:\\Cookies\\AnyUser@tamvo[1].txt",
        L"tool1.Exists",
        L"tool1.Path C:\\Cookies\\AnyUser@tamvo.txt",
        L"tool1.Exists",
        L"end",
    };
    EXPECT_EQ(Log(log.begin() + static_cast<std::ptrdiff_t>(waited) + 1, log.end()), expected);
    // No candidate is in existing, so none is found and the shortcut removal (tool2) never starts.
    EXPECT_EQ(h.program.dravin.cookieFound, 0);
}

TEST(HandOff, AWizardThatReportsFailureOnlyInItsResultDoesNotStopTheCheck) {
    Signup h;
    // Run still returns success; only its result out-parameter holds 2.
    h.component.runResult = 2;
    h.existing.insert(L"C:\\Cookies\\AnyUser@tamvo.txt");
    EXPECT_TRUE(h.proceed(L"02"));
    EXPECT_EQ(h.program.dravin.cookieFound, 1);
    // Creating tool2 means the shortcut removal ran.
    EXPECT_TRUE(logged(h.log, L"new tool2"));
}

TEST(CookieCheck, AnyCandidateLeadsOnceToTheShortcutRemoval) {
    const std::vector<std::wstring> none, onlyFourth = {L"C:\\Cookies\\AnyUser@tamvo.txt"},
                                          all = {L"C:\\Cookies\\anna@tamvo[1].txt", L"C:\\Cookies\\anna@tamvo.txt",
                                                 L"C:\\Cookies\\AnyUser@tamvo[1].txt", L"C:\\Cookies\\AnyUser@tamvo.txt"};
    for (const auto* cookies : {&none, &onlyFourth, &all}) {
        Signup h;
        h.existing.insert(cookies->begin(), cookies->end());
        EXPECT_TRUE(h.proceed(L"02"));
        // All four candidates are asked even when an earlier one exists: the check does not stop
        // at the first hit.
        EXPECT_EQ(std::count(h.log.begin(), h.log.end(), L"tool1.Exists"), 4);
        EXPECT_EQ(h.program.dravin.cookieFound, cookies->empty() ? 0 : 1);
        EXPECT_EQ(logged(h.log, L"new tool2"), !cookies->empty());
        // Finding several cookies still leads to a single run of the removal and a single end.
        EXPECT_EQ(std::count(h.log.begin(), h.log.end(), L"end"), 1);
    }
}

TEST(CookieCheck, AnEmptyUserNameStillBuildsTheCandidates) {
    Signup h;
    // With an empty name the candidates start with "@".
    h.component.userName = L"";
    EXPECT_TRUE(h.proceed(L"02"));
    EXPECT_TRUE(logged(h.log, L"tool1.Path C:\\Cookies\\@tamvo[1].txt"));
}

// A value that names no folder is not searched; a folder text is used as it
// stands up to its first NUL.
TEST(CookieCheck, FolderValues) {
    const struct {
        const char* name;
        std::uint32_t type;
        std::string bytes;  // as stored; a missing value when type is 0
        const wchar_t* firstCandidate;  // null: not searched
    } cases[] = {
        {"missing", 0, "", nullptr},
        {"a number", 4, std::string("\x07\x00\x00\x00", 4), nullptr},
        {"only its NUL", 1, std::string(1, '\0'), nullptr},
        {"stored without data", 1, "", nullptr},
        {"stored without its NUL", 1, "C:\\Cookies", L"C:\\Cookies\\anna@tamvo[1].txt"},
        {"ending in a backslash", 1, std::string("C:\\\0", 4), L"C:\\\\anna@tamvo[1].txt"},
        {"padded with NULs", 1, std::string("C:\\Cookies\0\0\0\0", 14), L"C:\\Cookies\\anna@tamvo[1].txt"},
        {"only NULs", 1, std::string(4, '\0'), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Signup h;
        // Drops the Cookies value seeded by the constructor. Desktop still lives under the same
        // key, so the key opens and only the value is missing.
        h.registry.values.erase({HKEY_CURRENT_USER_ROOT, toCodePage(kUserKey), "Cookies"});
        // setRaw stores the bytes exactly as given, with no NUL added.
        if (c.type) h.registry.setRaw(HKEY_CURRENT_USER_ROOT, kUserKey, L"Cookies", c.type, c.bytes);
        EXPECT_TRUE(h.proceed(L"02"));
        EXPECT_TRUE(h.ui.boxes.empty()) << "no error for a folder the registry does not name";
        if (c.firstCandidate) {
            EXPECT_TRUE(logged(h.log, std::wstring(L"tool1.Path ") + c.firstCandidate));
        } else {
            // Without a folder, neither the user name nor any Exists is asked for.
            EXPECT_FALSE(logged(h.log, L"tool1.Exists"));
            EXPECT_FALSE(logged(h.log, L"UserName"));
        }
    }
}

// A box inside a handler dispatches what is queued for the program's windows.
// What comes that way is dropped: the handler runs as if nothing had come, and
// a window destroyed meanwhile ends the program only once the handler is over.
TEST(OneAtATime, EventsWhileABoxStandsAreDropped) {
    using Event = void (*)(Signup&);
    const struct {
        const char* name;
        bool wizardFails;  // the box is the run-time error; otherwise the zone question
        Event event;
        bool windowGone;
    } cases[] = {
        {"proceed during the zone question", false,
         [](Signup& h) { h.program.click(Form::frmDravinnl, Control::imgProceed); }, false},
        {"cancel during the zone question", false,
         [](Signup& h) { h.program.click(Form::frmDravinnl, Control::imgCancel); }, false},
        {"close during the zone question", false, [](Signup& h) { h.program.closed(Form::frmDravinnl); }, false},
        {"window destroyed during the zone question", false,
         [](Signup& h) {
             // The window is removed from both sets before closed is called, so the program finds
             // it already gone.
             h.ui.loaded.erase(Form::frmDravinnl);
             h.ui.visible.erase(Form::frmDravinnl);
             h.program.closed(Form::frmDravinnl);
         },
         true},
        {"proceed during the run-time error", true,
         [](Signup& h) { h.program.click(Form::frmDravinnl, Control::imgProceed); }, false},
    };
    struct Outcome {
        Log log;
        std::size_t boxes;
        bool ended;
    };
    // Each run uses a fresh harness. A null event gives the baseline to compare against.
    const auto run = [](bool wizardFails, Event event) {
        Signup h;
        // A failing Run brings up the run-time error box. Otherwise an empty zone brings up the
        // zone question.
        if (wizardFails)
            h.failures[L"tool1.Run " + kProfile + L"||1||0"] = Status::failure(53, L"isignup.exe cannot be started");
        // The fake runs this once, inside the next messageBox.
        if (event) h.ui.whileBoxShows = [&h, event] { event(h); };
        const bool ended = h.proceed(wizardFails ? L"02" : L"");
        return Outcome{h.log, h.ui.boxes.size(), ended};
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome alone = run(c.wizardFails, nullptr);
        const Outcome got = run(c.wizardFails, c.event);
        Log expected = alone.log;
        // The dropped event may add nothing to the log, except the end that a destroyed window
        // causes once the handler is over.
        if (c.windowGone) expected.push_back(L"end");
        EXPECT_EQ(got.log, expected);
        EXPECT_EQ(got.boxes, 1u);
        EXPECT_EQ(got.ended, alone.ended || c.windowGone);
    }
}

// The desktop folders seeded by Signup.
const std::wstring kCommon = L"C:\\Users\\Public\\Desktop";
const std::wstring kUser = L"C:\\Users\\anna\\Desktop";
// The three shortcut names, each joined directly to a desktop folder.
const std::wstring kNames[] = {L"\\Tamvo free Internet access.lnk", L"\\Tamvo acc\u00e8s Internet gratuit.lnk",
                               L"\\Tamvo gratis Internettoegang.lnk"};

TEST(ShortcutRemoval, AllUsersCopyGoesFirstAndAUserCopyOnlyWhereNoneIsThere) {
    Signup h;
    h.existing = {L"C:\\Cookies\\anna@tamvo.txt", kCommon + kNames[0], kUser + kNames[0], kUser + kNames[1],
                  kUser + L"\\other.lnk"};
    EXPECT_TRUE(h.proceed(L"02"));
    // The all-users copy of name 0 is deleted and the user copy is kept. Name 1 exists only for
    // the user, so that copy goes. other.lnk stays.
    EXPECT_EQ(h.existing, (std::set<std::wstring>{L"C:\\Cookies\\anna@tamvo.txt", kUser + kNames[0], kUser + L"\\other.lnk"}));
    // For each name the all-users desktop is asked first, and the user desktop only when no
    // all-users copy exists.
    const Log expected = {
        L"new tool2",
        L"tool2.Path " + kCommon + kNames[0], L"tool2.Exists", L"tool2.Delete",
        L"tool2.Path " + kCommon + kNames[1], L"tool2.Exists",
        L"tool2.Path " + kUser + kNames[1], L"tool2.Exists", L"tool2.Delete",
        L"tool2.Path " + kCommon + kNames[2], L"tool2.Exists",
        L"tool2.Path " + kUser + kNames[2], L"tool2.Exists",
        L"end",
    };
    EXPECT_EQ(Log(h.log.begin() + static_cast<std::ptrdiff_t>(indexOf(h.log, L"new tool2")), h.log.end()), expected);
}

TEST(ShortcutRemoval, AllThreeOnTheAllUsersDesktopNeedNoUserDesktop) {
    Signup h;
    h.existing = {L"C:\\Cookies\\anna@tamvo.txt", kCommon + kNames[0], kCommon + kNames[1], kCommon + kNames[2]};
    // The user's Desktop value is missing. Yet all three names are found on the all-users desktop,
    // so no box appears.
    h.registry.values.erase({HKEY_CURRENT_USER_ROOT, toCodePage(kUserKey), "Desktop"});
    EXPECT_TRUE(h.proceed(L"02"));
    EXPECT_EQ(h.existing, std::set<std::wstring>{L"C:\\Cookies\\anna@tamvo.txt"});
    EXPECT_EQ(std::count(h.log.begin(), h.log.end(), L"tool2.Delete"), 3);
    EXPECT_TRUE(h.ui.boxes.empty());
}

TEST(ShortcutRemoval, ADesktopTheRegistryDoesNotNameIsNotSearched) {
    for (const wchar_t* value : {L"Common Desktop", L"Desktop"}) {
        Signup h;
        const bool common = std::wstring(value) == L"Common Desktop";
        h.existing = {L"C:\\Cookies\\anna@tamvo.txt", kCommon + kNames[1], kUser + kNames[2]};
        h.registry.setRaw(common ? HKEY_LOCAL_MACHINE_ROOT : HKEY_CURRENT_USER_ROOT, common ? kMachineKey : kUserKey,
                          value, 1, std::string(1, '\0'));
        EXPECT_TRUE(h.proceed(L"02"));
        EXPECT_TRUE(h.ui.boxes.empty());
        for (const std::wstring& entry : h.log)
            EXPECT_NE(entry.find(L"tool2.Path \\"), 0u) << "no path built on an unnamed desktop";
        EXPECT_EQ(h.existing.count(kCommon + kNames[1]), common ? 1u : 0u);
        EXPECT_EQ(h.existing.count(kUser + kNames[2]), common ? 0u : 1u);
    }
}

// A failing call on either tool is reported and ends the program; what was
// deleted before it stays deleted.
TEST(Failures, EachComponentCallFailureIsReported) {
    const std::wstring steps[] = {
        L"hide frmDravinnl", L"new tool1", L"tool1.Path isignup.exe", L"tool1.Run " + kProfile + L"||1||0",
        L"tool1.WaitForExit", L"UserName", L"tool1.Exists", L"new tool2", L"tool2.Exists", L"tool2.Delete",
    };
    for (const std::wstring& step : steps) {
        SCOPED_TRACE(std::string(step.begin(), step.end()));
        Signup h;
        // A cookie and one shortcut make sure every listed step is reached, down to tool2.Delete.
        h.existing = {L"C:\\Cookies\\anna@tamvo.txt", kCommon + kNames[0]};
        h.failures[step] = Status::failure(53, L"isignup.exe cannot be started");
        EXPECT_TRUE(h.proceed(L"02"));
        ASSERT_EQ(h.ui.boxes.size(), 1u);
        EXPECT_EQ(h.ui.boxes[0].text, L"Run-time error '53':\n\nisignup.exe cannot be started");
        EXPECT_EQ(h.log.back(), L"end");
        EXPECT_EQ(std::count(h.log.begin(), h.log.end(), L"end"), 1);
        // A failure after the profile has moved into place leaves the profile in place.
        EXPECT_TRUE(h.files.files.count(kProfile)) << "the profile stays";
    }
}

TEST(Failures, DeletionsBeforeAFailureStay) {
    Signup h;
    h.existing = {L"C:\\Cookies\\anna@tamvo.txt", kCommon + kNames[0], kCommon + kNames[1]};
    // This fails when the second name's path is set, which comes after the first shortcut was
    // deleted.
    h.failures[L"tool2.Path " + kCommon + kNames[1]] = Status::failure(70, L"Permission denied");
    EXPECT_TRUE(h.proceed(L"02"));
    EXPECT_FALSE(h.existing.count(kCommon + kNames[0]));
    EXPECT_TRUE(h.existing.count(kCommon + kNames[1]));
    EXPECT_EQ(h.ui.boxes.size(), 1u);
}

}  // namespace
}  // namespace dravin::fakes
