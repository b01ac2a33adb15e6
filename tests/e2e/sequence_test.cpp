// The start-up and the sequence of the three windows, driven as a person
// drives them.

#include <gtest/gtest.h>

#include <utility>

#include "tests/e2e/driver.h"

namespace e2e {
namespace {

constexpr wchar_t kCaption[] = L"Registreer Tamvo gratis Internet-toegang";

// The two dialogs in the order they were shown. The splash stands for
// milliseconds only, too short for a watcher that looks now and then: the
// start-up test steps the program to see it.
std::vector<std::wstring> dialogsShown(const ShowWatcher& watcher, DWORD processId) {
    std::vector<std::wstring> forms;
    for (const std::wstring& name : watcher.classesShownBy(processId))
        if (name == kExplainClass || name == kSignupClass) forms.push_back(name);
    return forms;
}

// The watcher looks from its own thread: give it time to see what stands.
bool dialogsShownAre(const ShowWatcher& watcher, DWORD processId, const std::vector<std::wstring>& expected) {
    return waitUntil([&] { return dialogsShown(watcher, processId) == expected; });
}

TEST(Sequence, SplashThenExplanationThenSignup) {
    ShowWatcher watcher;
    Scene scene(L"sequence");
    DravinProcess dravin = scene.startHeld();
    ASSERT_TRUE(dravin.started()) << "cannot start " << narrow(dravinExe());

    // Start-up, looked at while the program stands still between short steps.
    std::vector<std::wstring> visible;  // the sequence of visible windows
    bool bothAtOnce = false;
    {
        SteppedProgram stepped(dravin);
        ASSERT_TRUE(stepped.stepUntil([&] {
            const bool splash = !windowsOf(dravin.id(), kSplashClass, true).empty();
            const bool explain = !windowsOf(dravin.id(), kExplainClass, true).empty();
            bothAtOnce = bothAtOnce || (splash && explain);
            const wchar_t* now = explain ? kExplainClass : splash ? kSplashClass : nullptr;
            if (now && (visible.empty() || visible.back() != now)) visible.push_back(now);
            return explain;
        })) << "the explanation window never came";
    }
    EXPECT_EQ(visible, (std::vector<std::wstring>{kSplashClass, kExplainClass}));
    EXPECT_FALSE(bothAtOnce) << "the splash still stood when the explanation showed";

    HWND explain = waitForWindow(dravin.id(), kExplainClass);
    ASSERT_NE(explain, nullptr);
    EXPECT_TRUE(waitUntil([&] { return windowsOf(dravin.id(), kSplashClass).empty(); })) << "the splash stays loaded";
    const WindowState explainState = stateOf(explain);
    EXPECT_EQ(explainState.caption, kCaption);
    EXPECT_EQ(explainState.clientSize.cx, 423);
    EXPECT_EQ(explainState.clientSize.cy, 357);

    clickClient(explain, centreOf(kExplainProceed));
    HWND signup = waitForWindow(dravin.id(), kSignupClass);
    ASSERT_NE(signup, nullptr);
    EXPECT_FALSE(IsWindow(explain)) << "the explanation window is still loaded";
    EXPECT_TRUE(dravin.running());
    const WindowState signupState = stateOf(signup);
    EXPECT_EQ(signupState.caption, kCaption);
    EXPECT_EQ(signupState.clientSize.cx, 401);
    EXPECT_EQ(signupState.clientSize.cy, 167);
    EXPECT_TRUE(dialogsShownAre(watcher, dravin.id(), {kExplainClass, kSignupClass}))
        << "shown: " << dialogsShown(watcher, dravin.id()).size() << " dialogs";

    clickClient(signup, centreOf(kSignupCancel));
    ASSERT_TRUE(dravin.waitForExit());
    // No window came back on the way out.
    EXPECT_EQ(dialogsShown(watcher, dravin.id()), (std::vector<std::wstring>{kExplainClass, kSignupClass}));
    for (const std::wstring& shown : watcher.classesShownBy(dravin.id())) EXPECT_NE(shown, L"#32770");
}

// Every road that leaves the program before a zone is sent: nothing written,
// nothing of the sign-up started.
struct EndingCase {
    const char* name;
    bool onSignup;  // otherwise on the explanation window
    bool closeBox;  // otherwise the cancel button
};

class Ending : public ::testing::TestWithParam<EndingCase> {};

TEST_P(Ending, EndsTheProgramAndLeavesNothing) {
    const EndingCase& c = GetParam();
    ShowWatcher watcher;
    Scene scene(widen(c.name));
    // Something to find, so that a wrongly run cookie check would act.
    writeFile(joinPath(scene.cookies, L"AnyUser@tamvo.txt"), "cookie\n");
    writeFile(joinPath(scene.commonDesktop, L"Tamvo free Internet access.lnk"), "shortcut");
    DravinProcess dravin = scene.start();

    HWND window = waitForWindow(dravin.id(), kExplainClass);
    ASSERT_NE(window, nullptr);
    if (c.onSignup) {
        window = openSignup(dravin);
        ASSERT_NE(window, nullptr);
        // Closing goes the same way with a zone chosen.
        ASSERT_TRUE(chooseZoneDirectly(window, L"02"));
    }

    if (c.closeBox) ASSERT_TRUE(clickCloseBox(window)) << "no close box found";
    else clickClient(window, centreOf(c.onSignup ? kSignupCancel : kExplainCancel));

    ASSERT_TRUE(dravin.waitForExit()) << "the program did not end";
    EXPECT_LT(dravin.exitCode(), 0xC0000000u) << "the program crashed";
    EXPECT_FALSE(fileExists(scene.profilePath()));
    EXPECT_TRUE(filesIn(scene.temp).empty());
    EXPECT_FALSE(folderExists(scene.record)) << "the wizard was run";
    EXPECT_TRUE(fileExists(joinPath(scene.commonDesktop, L"Tamvo free Internet access.lnk")));
    if (!c.onSignup) {
        for (const std::wstring& shown : watcher.classesShownBy(dravin.id())) EXPECT_NE(shown, kSignupClass);
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, Ending,
                         ::testing::Values(EndingCase{"explain_cancel", false, false},
                                           EndingCase{"explain_close", false, true},
                                           EndingCase{"signup_cancel", true, false},
                                           EndingCase{"signup_close", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A second copy must go without a trace while the first shows any window,
// and also while the first waits for the wizard with its window hidden.
enum class FirstStands { explanation, signup, waitingForWizard };

class SecondCopy : public ::testing::TestWithParam<FirstStands> {};

TEST_P(SecondCopy, EndsAtOnceShowingNothing) {
    const FirstStands stage = GetParam();
    ShowWatcher watcher;
    Scene scene(L"second-copy");
    // The stand-in waits far longer than the test needs; the test ends it.
    DravinProcess first = scene.start({{L"ISIGNUP_WAIT_MS", L"120000"}});

    HWND window = waitForWindow(first.id(), kExplainClass);
    ASSERT_NE(window, nullptr);
    if (stage != FirstStands::explanation) {
        window = openSignup(first);
        ASSERT_NE(window, nullptr);
    }
    if (stage == FirstStands::waitingForWizard) {
        ASSERT_TRUE(chooseZoneDirectly(window, L"03"));
        clickClient(window, centreOf(kSignupProceed));
        ASSERT_TRUE(waitUntil([&] { return !childProcesses(first.id()).empty() && !IsWindowVisible(window); }))
            << "the wizard did not start";
    }
    const WindowState before = stateOf(window);
    const std::vector<DWORD> wizardsBefore = childProcesses(first.id());
    const std::string profileBefore = readFile(scene.profilePath());

    DravinProcess second = scene.start();
    ASSERT_TRUE(second.started());
    ASSERT_TRUE(second.waitForExit()) << "the second copy did not end";
    EXPECT_TRUE(watcher.shownBy(second.id()).empty()) << "the second copy showed a window";
    EXPECT_TRUE(childProcesses(second.id()).empty());

    // The first goes on as it stood.
    ASSERT_TRUE(first.running());
    const WindowState after = stateOf(window);
    EXPECT_TRUE(after.exists);
    EXPECT_EQ(after.visible, before.visible);
    EXPECT_TRUE(EqualRect(&after.clientOnScreen, &before.clientOnScreen));
    EXPECT_EQ(childProcesses(first.id()), wizardsBefore);
    EXPECT_EQ(readFile(scene.profilePath()), profileBefore);
    EXPECT_TRUE(windowsOf(first.id(), kMessageBoxClass, true).empty());

    if (stage == FirstStands::waitingForWizard) {
        for (DWORD wizard : childProcesses(first.id())) EXPECT_TRUE(endProcess(wizard));
    } else {
        clickClient(window, centreOf(stage == FirstStands::explanation ? kExplainCancel : kSignupCancel));
    }
    EXPECT_TRUE(first.waitForExit());
}

INSTANTIATE_TEST_SUITE_P(WhileFirst, SecondCopy,
                         ::testing::Values(FirstStands::explanation, FirstStands::signup,
                                           FirstStands::waitingForWizard),
                         [](const auto& info) {
                             switch (info.param) {
                             case FirstStands::explanation: return std::string("ShowsExplanation");
                             case FirstStands::signup: return std::string("ShowsSignup");
                             default: return std::string("WaitsForWizard");
                             }
                         });

// A first copy running elevated or under another account leaves a name this
// copy may not open: it goes as silently as any second copy.
TEST(SecondCopy, EndsAtOnceWhenTheNameCannotBeOpened) {
    // The name as such a first copy holds it: nobody else may open it.
    SECURITY_DESCRIPTOR descriptor;
    ACL nobody;
    ASSERT_TRUE(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
    ASSERT_TRUE(InitializeAcl(&nobody, sizeof nobody, ACL_REVISION));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&descriptor, TRUE, &nobody, FALSE));
    SECURITY_ATTRIBUTES attributes{sizeof attributes, &descriptor, FALSE};
    constexpr wchar_t kName[] = L"Local\\Dravin.SingleInstance";
    struct Held {
        HANDLE handle = nullptr;
        ~Held() {
            if (handle) CloseHandle(handle);
        }
    } held;
    // A copy from an earlier test may still be on its way out, holding the name.
    ASSERT_TRUE(waitUntil([&] {
        held.handle = CreateMutexW(&attributes, FALSE, kName);
        if (held.handle && GetLastError() != ERROR_ALREADY_EXISTS) return true;
        if (held.handle) CloseHandle(std::exchange(held.handle, nullptr));
        return false;
    }));
    // Where the system let anyone open it, this test would show nothing.
    const HANDLE opened = CreateMutexW(nullptr, FALSE, kName);
    const DWORD refusal = GetLastError();
    if (opened) CloseHandle(opened);
    ASSERT_EQ(opened, nullptr) << "the system lets anyone open the name";
    ASSERT_EQ(refusal, static_cast<DWORD>(ERROR_ACCESS_DENIED));

    ShowWatcher watcher;
    Scene scene(L"name-denied");
    DravinProcess second = scene.start();
    ASSERT_TRUE(second.started());
    if (!second.waitForExit()) {
        const HWND box = waitForMessageBox(second.id(), 0);
        FAIL() << "the copy did not end" << (box ? "; it shows: " + narrow(readMessageBox(box).text) : std::string());
    }
    EXPECT_EQ(second.exitCode(), 0u);
    EXPECT_TRUE(watcher.shownBy(second.id()).empty()) << "the copy showed a window";
}

// After a program ends, nothing of it may keep a new start from showing.
void expectANewStartShowsTheExplanation(Scene& scene) {
    DravinProcess again = scene.start();
    HWND next = waitForWindow(again.id(), kExplainClass);
    EXPECT_NE(next, nullptr) << "a new start shows nothing";
    if (next) clickClient(next, centreOf(kExplainCancel));
    EXPECT_TRUE(again.waitForExit());
}

// Tools that close a program send a close to each of its top-level windows,
// the dialogs' hidden owner among them. That must not leave a program without
// a window that holds the single-instance name, so that no later start shows.
TEST(Sequence, ACloseToTheDialogsOwnerLeavesNoProgramWithoutAWindow) {
    Scene scene(L"owner-close");
    DravinProcess dravin = scene.start();
    HWND explain = waitForWindow(dravin.id(), kExplainClass);
    ASSERT_NE(explain, nullptr);
    const HWND owner = stateOf(explain).owner;
    ASSERT_EQ(stateOf(owner).className, L"DravinApplication");
    ASSERT_TRUE(PostMessageW(owner, WM_CLOSE, 0, 0));

    // Either the window stands and still answers, or the program has ended.
    if (!dravin.waitForExit(kQuietSpell)) {
        ASSERT_TRUE(IsWindowVisible(explain)) << "the program runs on without its window";
        clickClient(explain, centreOf(kExplainCancel));
        ASSERT_TRUE(dravin.waitForExit());
    }

    expectANewStartShowsTheExplanation(scene);
}

// Hide-window tools and scripts hide a window from outside; a close that
// follows must still end the program, or it runs on unseen and every later
// start ends at once.
TEST(Sequence, ACloseToAWindowHiddenFromOutsideEndsTheProgram) {
    Scene scene(L"hidden-close");
    DravinProcess dravin = scene.start();
    HWND explain = waitForWindow(dravin.id(), kExplainClass);
    ASSERT_NE(explain, nullptr);
    ShowWindowAsync(explain, SW_HIDE);
    ASSERT_TRUE(waitUntil([&] { return !IsWindowVisible(explain); }));
    ASSERT_TRUE(PostMessageW(explain, WM_CLOSE, 0, 0));
    EXPECT_TRUE(dravin.waitForExit()) << "the program runs on without a window";

    expectANewStartShowsTheExplanation(scene);
}

TEST(Sequence, DoubleClickOnProceedActsOnce) {
    ShowWatcher watcher;
    Scene scene(L"double-click");
    DravinProcess dravin = scene.start();
    HWND explain = waitForWindow(dravin.id(), kExplainClass);
    ASSERT_NE(explain, nullptr);

    doubleClickClient(explain, centreOf(kExplainProceed));
    HWND signup = waitForWindow(dravin.id(), kSignupClass);
    ASSERT_NE(signup, nullptr);
    // Whatever the second press reached, it neither ended the program nor
    // brought a message box or another window.
    EXPECT_TRUE(staysFalse([&] {
        return !dravin.running() || !windowsOf(dravin.id(), kMessageBoxClass, true).empty() ||
               !IsWindowVisible(signup);
    }));
    EXPECT_TRUE(dialogsShownAre(watcher, dravin.id(), {kExplainClass, kSignupClass}));

    // On the sign-up window with no zone: one message box, not two.
    doubleClickClient(signup, centreOf(kSignupProceed));
    HWND box = waitForMessageBox(dravin.id());
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(pressOk(box));
    EXPECT_TRUE(staysFalse([&] { return !windowsOf(dravin.id(), kMessageBoxClass, true).empty(); }))
        << "the double click acted twice";
    EXPECT_TRUE(IsWindowVisible(signup));

    clickClient(signup, centreOf(kSignupCancel));
    EXPECT_TRUE(dravin.waitForExit());
}

// Places that are not picture buttons: a click there does nothing. A press on
// a button released elsewhere is no click either.
struct Place {
    const char* what;
    POINT press;
    POINT release;
};

TEST(Sequence, ClicksOutsideThePictureButtonsDoNothing) {
    Scene scene(L"dead-clicks");
    DravinProcess dravin = scene.start();

    // The splash stands only while the explanation window loads; a click at its
    // place lands on it when it is still there and on the explanation's
    // picture otherwise: neither may do anything.
    HWND splash = waitForWindow(dravin.id(), kSplashClass, 5000);
    if (splash) clickClient(splash, centreOf(kSplashImage));

    HWND explain = waitForWindow(dravin.id(), kExplainClass);
    ASSERT_NE(explain, nullptr);
    const Place explainPlaces[] = {
        {"bar, left end", {10, 340}, {10, 340}},
        {"bar, between the buttons", {210, 340}, {210, 340}},
        {"bar, right end", {410, 350}, {410, 350}},
        {"bar, just above proceed", {150, 326}, {150, 326}},
        {"window picture", {200, 150}, {200, 150}},
        {"press on proceed, release on the bar", {160, 340}, {20, 340}},
        {"press on cancel, release on the picture", {250, 340}, {250, 200}},
    };
    for (const Place& place : explainPlaces) {
        SCOPED_TRACE(place.what);
        pressAt(toScreen(explain, place.press));
        releaseAt(toScreen(explain, place.release));
        EXPECT_TRUE(staysFalse([&] { return !dravin.running() || !IsWindowVisible(explain); }, 500));
    }
    ASSERT_TRUE(dravin.running());

    clickClient(explain, centreOf(kExplainProceed));
    HWND signup = waitForWindow(dravin.id(), kSignupClass);
    ASSERT_NE(signup, nullptr);
    const Place signupPlaces[] = {
        {"Label1", {60, 83}, {60, 83}},
        {"Label2", {100, 110}, {100, 110}},
        {"bar, left end", {20, 150}, {20, 150}},
        {"bar, between the buttons", {200, 150}, {200, 150}},
        {"bar, right end", {380, 160}, {380, 160}},
        {"banner", {200, 30}, {200, 30}},
        {"press on proceed, release on the bar", {150, 150}, {20, 150}},
    };
    for (const Place& place : signupPlaces) {
        SCOPED_TRACE(place.what);
        pressAt(toScreen(signup, place.press));
        releaseAt(toScreen(signup, place.release));
        // Proceed with no zone would bring the message box; cancel would end.
        EXPECT_TRUE(staysFalse(
            [&] { return !dravin.running() || !windowsOf(dravin.id(), kMessageBoxClass, true).empty(); }, 500));
    }
    EXPECT_TRUE(IsWindowVisible(signup));
    EXPECT_EQ(zoneListText(signup), L"");

    clickClient(signup, centreOf(kSignupCancel));
    EXPECT_TRUE(dravin.waitForExit());
    EXPECT_FALSE(fileExists(scene.profilePath()));
}

}  // namespace
}  // namespace e2e
