/*
 * Tests that LoggingSetup puts its log file in the profile folder named by HOME, keeps or restarts
 * an existing file depending on its size and the verbose setting, and sets the log4cplus root
 * level from that setting and TARN_VERBOSE_LOGGING. The fixture points HOME at a fresh temporary
 * folder before each test and detaches the log file afterwards, so each table row starts from a
 * file it wrote itself.
 */
#include <gtest/gtest.h>
#include <log4cplus/logger.h>
#include <log4cplus/loglevel.h>

#include <cstdlib>

#include "loggingsetup.h"
#include "tempdir.h"

namespace {

// Points HOME at a temporary folder for one test and restores it afterwards.
class LoggingSetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // savedHome is filled only when HOME is set; otherwise it stays empty.
        if (const char* home = std::getenv("HOME")) savedHome = home;
        setenv("HOME", profile.path().c_str(), 1);
        // Clearing the variable keeps a value from the outer environment out of the verbose
        // decision.
        unsetenv("TARN_VERBOSE_LOGGING");
    }
    void TearDown() override {
        // The log file is detached while HOME still points at the temporary profile.
        LoggingSetup::detachLogFile();
        setenv("HOME", savedHome.c_str(), 1);
        unsetenv("TARN_VERBOSE_LOGGING");
    }
    std::string logPath() const { return profile.file("tarn-signing.log"); }

    TempDir profile{"tarn-profile"};
    std::string savedHome;
};

TEST_F(LoggingSetupTest, LogFileLivesInTheProfileFolder) {
    EXPECT_EQ(LoggingSetup::getLogFilePath(), logPath());
}

// Each row writes row.size bytes and then applies the setting: a kept file keeps its size and a
// restarted one reads back empty. The rows put the limit at 18000 bytes unless the setting is
// "ON", where it is 594000, and "OFF" counts like the empty setting; for example, 18001 bytes
// survive only under "ON".
TEST_F(LoggingSetupTest, FileIsStartedAfreshOnlyAboveTheLimitOfTheMode) {
    const struct {
        std::size_t size;
        const char* verbose;
        bool kept;
    } rows[] = {
        {18000, "", true},    {18001, "", false},    {18001, "OFF", false},
        {594000, "ON", true}, {594001, "ON", false}, {18001, "ON", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.size) + " '" + row.verbose + "'");
        writeFile(logPath(), std::string(row.size, 'x'));
        LoggingSetup::applyLoggingSettings(row.verbose);
        EXPECT_EQ(readFile(logPath()).size(), row.kept ? row.size : 0u);
        // Detaching between rows lets the next row overwrite the file and the next apply reopen
        // it.
        LoggingSetup::detachLogFile();
    }
}

// The rows show that an argument of exactly "ON" gives DEBUG. An empty argument defers to the
// environment, which must also be exactly "ON". Any other non-empty argument, such as "on" or "ON
// ", gives INFO even when the environment says "ON". Matching is case sensitive and does not trim.
TEST_F(LoggingSetupTest, RootLevelFollowsTheVerboseDecision) {
    const struct {
        const char* verbose;
        const char* environment;
        log4cplus::LogLevel level;
    } rows[] = {
        {"ON", nullptr, log4cplus::DEBUG_LOG_LEVEL}, {"on", "ON", log4cplus::INFO_LOG_LEVEL},
        {"", "ON", log4cplus::DEBUG_LOG_LEVEL},      {"", "On", log4cplus::INFO_LOG_LEVEL},
        {"", nullptr, log4cplus::INFO_LOG_LEVEL},    {"ON ", nullptr, log4cplus::INFO_LOG_LEVEL},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string("'") + row.verbose + "' env " +
                     (row.environment ? row.environment : "-"));
        if (row.environment) {
            setenv("TARN_VERBOSE_LOGGING", row.environment, 1);
        } else {
            unsetenv("TARN_VERBOSE_LOGGING");
        }
        LoggingSetup::applyLoggingSettings(row.verbose);
        EXPECT_EQ(log4cplus::Logger::getRoot().getLogLevel(), row.level);
    }
}

}  // namespace
