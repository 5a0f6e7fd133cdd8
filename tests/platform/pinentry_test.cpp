// The PIN dialogue against a pinentry of the tests that answers from a script: what it is
// told, and every way a question can end.
#include "pinentry.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <vector>

#include "securebuffer.h"
#include "tempdir.h"

namespace {

using Outcome = Pinentry::Outcome;

// Each test gets a fresh temporary folder. SetUp points the two variables that the fake pinentry
// reads at a log and a script file in that folder, so the fake takes its answers from the script
// and appends every command it receives to the log.
class PinentryTest : public ::testing::Test {
protected:
    // Both variables are set with overwrite on, so no value left over from an earlier test or from
    // the outer environment can reach the fake.
    void SetUp() override {
        ::setenv("TARN_TEST_PINENTRY_LOG", log().c_str(), 1);
        ::setenv("TARN_TEST_PINENTRY_SCRIPT", folder.file("script").c_str(), 1);
    }
    // Unset here because the folder the variables name is deleted along with the fixture.
    void TearDown() override {
        ::unsetenv("TARN_TEST_PINENTRY_LOG");
        ::unsetenv("TARN_TEST_PINENTRY_SCRIPT");
    }

    std::string log() const { return folder.file("log"); }
    // Replaces the whole script. The fake answers its Nth GETPIN with line N, counting GETPIN
    // lines already in the log, and cancels any question beyond the last line.
    void script(const std::string& lines) { writeFile(folder.file("script"), lines); }

    // The description holds two newlines and a percent sign, which the first test expects to reach
    // the dialogue as %0A%0A and %25.
    static Pinentry::Question question() {
        Pinentry::Question question;
        question.title = "tarn-signing";
        question.description = "Please enter the PIN of the token \"T\".\n\n100% sure";
        question.prompt = "PIN:";
        return question;
    }

    TempDir folder{"tarn-pinentry"};
};

TEST_F(PinentryTest, ThePinComesBackDecodedAndTheDialogIsToldWhatToShow) {
    // The fake escapes only %, CR and LF, so it sends the PIN as "12%2534 " followed by the two
    // raw bytes. The pin therefore comes back right only if Pinentry decodes %25 and passes the
    // other bytes through untouched.
    script("pin 12%34 \xc3\xa9\n");
    // A tty name is given, so the false flag still lets the dialogue start. Compare the empty name
    // with false in the noDisplay test.
    const Pinentry pinentry(TARN_FAKE_PINENTRY_PATH, 30, "/dev/pts/test", false);
    SecureBuffer pin(64);
    Pinentry::Question asked = question();
    asked.error = "Wrong PIN";
    const Pinentry::Answer answer = pinentry.ask(asked, pin);
    ASSERT_EQ(answer.outcome, Outcome::entered) << answer.detail;
    EXPECT_EQ(std::string(pin.c_str(), pin.size()), "12%34 \xc3\xa9");
    const std::string told = readFile(log());
    // Each command is looked up by find, so neither their order nor any extra lines are checked.
    // SETERROR appears only because asked.error was set.
    for (const char* line :
         {"OPTION ttyname=/dev/pts/test\n", "SETTIMEOUT 30\n", "SETTITLE tarn-signing\n",
          "SETDESC Please enter the PIN of the token \"T\".%0A%0A100%25 sure\n", "SETPROMPT PIN:\n",
          "SETERROR Wrong PIN\n", "GETPIN\n", "BYE\n"}) {
        EXPECT_NE(told.find(line), std::string::npos) << line << "in\n" << told;
    }
}

// The fake sends the error row as "ERR 83918950 Inappropriate ioctl for device <Pinentry>", so the
// detail must keep only the text, without code or source. For quit the fake exits with no reply.
TEST_F(PinentryTest, EveryOtherEndIsReportedAsWhatItIs) {
    const struct {
        const char* script;
        Outcome outcome;
        const char* detail;
    } rows[] = {
        {"cancel\n", Outcome::cancelled, ""},
        {"timeout\n", Outcome::timedOut, ""},
        {"error 83918950 Inappropriate ioctl for device\n", Outcome::failed,
         "Inappropriate ioctl for device"},
        {"quit\n", Outcome::failed, "the program ended without an answer"},
    };
    for (const auto& row : rows) {
        script(row.script);
        // Emptying the log resets the fake's GETPIN count, so each row's single question takes
        // line one of the new script.
        writeFile(log(), "");
        const Pinentry pinentry(TARN_FAKE_PINENTRY_PATH, 30, "", true);
        SecureBuffer pin(64);
        const Pinentry::Answer answer = pinentry.ask(question(), pin);
        EXPECT_EQ(answer.outcome, row.outcome) << row.script;
        EXPECT_EQ(answer.detail, row.detail) << row.script;
        // No outcome other than entered may leave bytes in the pin.
        EXPECT_TRUE(pin.empty()) << row.script;
    }
}

// The fake answers "hang" by pausing forever, so only the 1-second timeout given to Pinentry can
// end ask.
TEST_F(PinentryTest, ADialogThatNeverAnswersIsEndedAfterItsTimeout) {
    script("hang\n");
    const Pinentry pinentry(TARN_FAKE_PINENTRY_PATH, 1, "", true);
    SecureBuffer pin(64);
    const auto start = std::chrono::steady_clock::now();
    const Pinentry::Answer answer = pinentry.ask(question(), pin);
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start)
            .count();
    EXPECT_EQ(answer.outcome, Outcome::timedOut);
    // One second of its own timeout, a few to close the dialog, one to end the program.
    EXPECT_GE(seconds, 1);
    EXPECT_LE(seconds, 9);
}

// The same empty tty name with the false flag that gives noDisplay below also appears with a
// missing program, which instead fails at start with the system's error text for a missing file.
TEST_F(PinentryTest, NoProgramAndNowhereToShowADialogAreToldApart) {
    script("pin 1234\n");
    SecureBuffer pin(64);
    const Pinentry missing("/nonexistent/pinentry", 30, "", true);
    const Pinentry::Answer notStarted = missing.ask(question(), pin);
    EXPECT_EQ(notStarted.outcome, Outcome::notStarted);
    EXPECT_EQ(notStarted.detail, "No such file or directory");

    const Pinentry nowhere(TARN_FAKE_PINENTRY_PATH, 30, "", false);
    EXPECT_EQ(nowhere.ask(question(), pin).outcome, Outcome::noDisplay);
    EXPECT_EQ(readFile(log()), "");  // the program was not even started
}

// An unset variable and an empty one both give the default. A timeout is taken only when it parses
// fully into a value from 1 to maxTimeoutSeconds, which the "90" row shows is 90. So "91" and
// "9999" fall back to the default rather than being clamped, and so do "0" and "12s".
TEST_F(PinentryTest, TheEnvironmentNamesTheProgramAndTheTimeout) {
    const struct {
        const char* program;
        const char* timeout;
        std::string expectedProgram;
        int expectedTimeout;
    } rows[] = {
        {nullptr, nullptr, "pinentry", Pinentry::defaultTimeoutSeconds},
        {"", "", "pinentry", Pinentry::defaultTimeoutSeconds},
        {"/opt/pinentry-x", "45", "/opt/pinentry-x", 45},
        {"pinentry-tty", "90", "pinentry-tty", Pinentry::maxTimeoutSeconds},
        {"pinentry-tty", "91", "pinentry-tty", Pinentry::defaultTimeoutSeconds},
        {"pinentry-tty", "0", "pinentry-tty", Pinentry::defaultTimeoutSeconds},
        {"pinentry-tty", "9999", "pinentry-tty", Pinentry::defaultTimeoutSeconds},
        {"pinentry-tty", "12s", "pinentry-tty", Pinentry::defaultTimeoutSeconds},
    };
    for (const auto& row : rows) {
        if (row.program) {
            ::setenv("TARN_PINENTRY", row.program, 1);
        } else {
            ::unsetenv("TARN_PINENTRY");
        }
        if (row.timeout) {
            ::setenv("TARN_PINENTRY_TIMEOUT", row.timeout, 1);
        } else {
            ::unsetenv("TARN_PINENTRY_TIMEOUT");
        }
        const Pinentry pinentry = Pinentry::fromEnvironment();
        EXPECT_EQ(pinentry.program(), row.expectedProgram);
        // The raw timeout text is streamed so that a failing row can be told apart.
        EXPECT_EQ(pinentry.timeoutSeconds(), row.expectedTimeout)
            << (row.timeout ? row.timeout : "");
    }
    ::unsetenv("TARN_PINENTRY");
    ::unsetenv("TARN_PINENTRY_TIMEOUT");
}

}  // namespace
