// Start-up and the window sequence against a fake window layer.

#include <gtest/gtest.h>

#include "support/fake_platform.h"

namespace dravin::fakes {
namespace {

// Every call a successful start-up makes, in order. Another instance is asked about only after the
// splash has loaded and before it shows. The failure test below walks these indices so that each
// entry gets a turn to fail.
const Log kStartUp = {L"load frmSplash",  L"anotherInstanceRunning", L"show frmSplash",   L"repaint frmSplash",
                      L"load frmExplainnl", L"unload frmSplash",     L"show frmExplainnl"};

TEST(StartUp, ShowsTheSplashWhileTheExplanationLoadsThenTheExplanation) {
    Harness h;
    // A normal start-up returns without ending. The splash is unloaded before the explanation
    // shows, so only the explanation stays loaded and visible.
    EXPECT_FALSE(h.ends([&] { h.startUp(); }));
    EXPECT_EQ(h.log, kStartUp);
    EXPECT_EQ(h.ui.loaded, std::set<Form>{Form::frmExplainnl});
    EXPECT_EQ(h.ui.visible, std::set<Form>{Form::frmExplainnl});
}

TEST(StartUp, AnotherInstanceEndsTheProgramBeforeAnythingShows) {
    Harness h;
    h.ui.otherInstance = true;
    EXPECT_TRUE(h.ends([&] { h.startUp(); }));
    // When the guard finds another instance, the program ends straight after it: it shows nothing
    // and opens no box.
    EXPECT_EQ(h.log, (Log{L"load frmSplash", L"anotherInstanceRunning", L"end"}));
    EXPECT_TRUE(h.ui.visible.empty());
    EXPECT_TRUE(h.ui.boxes.empty());
}

// Every step of start-up that fails is reported with its number and text, and
// nothing after it runs.
TEST(StartUp, AFailedStepIsReportedAndEndsTheProgram) {
    for (std::size_t failing = 0; failing < kStartUp.size(); ++failing) {
        SCOPED_TRACE(::testing::Message() << "failing step " << failing);
        Harness h;
        // A failure is keyed by the logged text of the call. outcome logs a call before it fails,
        // so the failing entry itself appears in the log.
        h.failures[kStartUp[failing]] = Status::failure(480, L"Can't create AutoRedraw image");
        EXPECT_TRUE(h.ends([&] { h.startUp(); }));
        ASSERT_EQ(h.ui.boxes.size(), 1u);
        EXPECT_EQ(h.ui.boxes[0].text, L"Run-time error '480':\n\nCan't create AutoRedraw image");
        EXPECT_EQ(h.ui.boxes[0].title, L"Dravin");
        // The expected log is the prefix up to and including the failing step. For example, with
        // failing = 2 ("show frmSplash") it is load, anotherInstanceRunning, show, then the box
        // and the end.
        Log expected(kStartUp.begin(), kStartUp.begin() + static_cast<std::ptrdiff_t>(failing) + 1);
        expected.push_back(L"messageBox Dravin");
        expected.push_back(L"end");
        EXPECT_EQ(h.log, expected);
    }
}

TEST(StartUp, AFailedGuardQuestionIsReportedBeforeAnyWindowShows) {
    Harness h;
    // This is unlike the guard answering true: a failure of the question itself is reported in a
    // box before the program ends.
    h.failures[L"anotherInstanceRunning"] = Status::failure(5, L"Invalid procedure call or argument");
    EXPECT_TRUE(h.ends([&] { h.startUp(); }));
    EXPECT_TRUE(h.ui.visible.empty());
    ASSERT_EQ(h.ui.boxes.size(), 1u);
    EXPECT_EQ(h.ui.boxes[0].text, L"Run-time error '5':\n\nInvalid procedure call or argument");
}

TEST(Explanation, ProceedReplacesItWithTheSignupWindowWithoutEnding) {
    Harness h;
    h.startUp();
    h.log.clear();
    EXPECT_FALSE(h.ends([&] { h.program.click(Form::frmExplainnl, Control::imgProceed); }));
    // The explanation is unloaded before the sign-up window loads.
    EXPECT_EQ(h.log, (Log{L"unload frmExplainnl", L"load frmDravinnl", L"show frmDravinnl"}));
    EXPECT_EQ(h.ui.visible, std::set<Form>{Form::frmDravinnl});
}

TEST(Explanation, AFailureInTheProceedHandlerIsReportedAndEnds) {
    Harness h;
    h.startUp();
    // The failure is set only after startUp, so start-up itself succeeds.
    h.failures[L"load frmDravinnl"] = Status::failure(7, L"Out of memory");
    EXPECT_TRUE(h.ends([&] { h.program.click(Form::frmExplainnl, Control::imgProceed); }));
    ASSERT_EQ(h.ui.boxes.size(), 1u);
    EXPECT_EQ(h.ui.boxes[0].text, L"Run-time error '7':\n\nOut of memory");
    EXPECT_EQ(h.log.back(), L"end");
}

// Cancel and the close box end the program from either dialog, and nothing is
// written, tested or deleted.
TEST(Dialogs, CancelAndCloseEndTheProgram) {
    struct Case {
        const char* name;
        bool onSignup;
        bool close;
    };
    for (const Case& c : {Case{"explanation cancel", false, false}, Case{"explanation close", false, true},
                          Case{"sign-up cancel", true, false}, Case{"sign-up close", true, true}}) {
        SCOPED_TRACE(c.name);
        Harness h;
        if (c.onSignup) h.toSignup();
        else h.startUp();
        // A zone in the list must not change what Cancel or close does.
        h.ui.listText = L"02";  // a chosen zone changes nothing
        const Form form = c.onSignup ? Form::frmDravinnl : Form::frmExplainnl;
        h.log.clear();
        EXPECT_TRUE(h.ends([&] {
            if (c.close) h.program.closed(form);
            else h.program.click(form, Control::imgCancel);
        }));
        // Closing logs the window's unload before the end; Cancel logs only the end.
        EXPECT_EQ(h.log, (c.close ? Log{L"unload " + formName(form), L"end"} : Log{L"end"}));
        // An empty files map means no profile was written.
        EXPECT_TRUE(h.files.files.empty());
        EXPECT_TRUE(h.ui.boxes.empty());
    }
}

TEST(Dialogs, ClicksOnTheSplashDoNothing) {
    Harness h;
    h.startUp();
    h.log.clear();
    // By this point the splash is already unloaded, and a click on it logs nothing and does not
    // end the program.
    EXPECT_FALSE(h.ends([&] { h.program.click(Form::frmSplash, Control::imgProceed); }));
    EXPECT_TRUE(h.log.empty());
}

}  // namespace
}  // namespace dravin::fakes
