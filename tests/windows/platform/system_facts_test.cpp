// The Windows platform layer's system facts and pipe names, against the system (Wine).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "pipename.h"
#include "systeminfo.h"

namespace {

// An unset variable and an empty one both read as an empty string here.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

TEST(PipeName, ThePipesLiveUnderTheUsersNameInThePipeNamespace) {
    const std::string user = environment("USERNAME");
    ASSERT_FALSE(user.empty());
    // For a user named jo the expected name is \\.\pipe\jo\tarn-signing\input-pipe.
    EXPECT_EQ(buildPipeName("input-pipe"), "\\\\.\\pipe\\" + user + "\\tarn-signing\\input-pipe");
    EXPECT_EQ(buildPipeName("output-pipe"), "\\\\.\\pipe\\" + user + "\\tarn-signing\\output-pipe");
}

TEST(SystemFacts, EnvironmentVariablesOfAnyLength) {
    const std::string name = "TARN_PLATFORM_TEST_VARIABLE";
    // Passing null removes the variable, so the test starts from an unset one that must read as
    // nullopt.
    ASSERT_TRUE(SetEnvironmentVariableA(name.c_str(), nullptr));
    EXPECT_EQ(systeminfo::environmentVariable(name), std::nullopt);
    // The lengths 259 and 260 sit on both sides of MAX_PATH, and 5000 is far past it. Each value
    // must come back whole.
    for (const std::string& value : {std::string("ON"), std::string(259, 'v'),
                                     std::string(260, 'w'), std::string(5000, 'x')}) {
        ASSERT_TRUE(SetEnvironmentVariableA(name.c_str(), value.c_str()));
        EXPECT_EQ(systeminfo::environmentVariable(name), value) << value.size();
    }
    // Removed again so later tests in this process do not see it.
    ASSERT_TRUE(SetEnvironmentVariableA(name.c_str(), nullptr));
}

TEST(SystemFacts, TheProfileFolderAndBackslashJoins) {
    EXPECT_EQ(systeminfo::profileFolder(), environment("USERPROFILE"));
    EXPECT_EQ(systeminfo::joinPath("C:\\users\\jo", "tarn-signing.log"),
              "C:\\users\\jo\\tarn-signing.log");
    // A root that already ends in a backslash gets no second one.
    EXPECT_EQ(systeminfo::joinPath("C:\\", "tarn-signing.log"), "C:\\tarn-signing.log");
}

TEST(SystemFacts, FileSizeAndRemoval) {
    const std::string path = systeminfo::joinPath(environment("TEMP"), "tarn-platform-test.txt");
    // Binary mode keeps the file at exactly 18001 bytes.
    std::ofstream(path, std::ios::binary) << std::string(18001, 'x');
    EXPECT_EQ(systeminfo::fileSize(path), 18001u);
    EXPECT_TRUE(systeminfo::removeFile(path));
    // After removal, the size reads as nullopt and a second removal reports failure.
    EXPECT_EQ(systeminfo::fileSize(path), std::nullopt);
    EXPECT_FALSE(systeminfo::removeFile(path));
}

TEST(SystemFacts, TheCurrentTimeInFileTimeTicks) {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const std::int64_t system = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
    const std::int64_t reported = systeminfo::currentFileTime();
    // Within ten seconds of each other.
    EXPECT_LT(reported > system ? reported - system : system - reported, 100000000LL);
}

}  // namespace
