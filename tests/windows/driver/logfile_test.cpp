// The Windows host's log: tarn-signing.log in the user's profile folder, one line per entry in
// the fixed layout, verbose on request, and started afresh once it grows past its limit.
#include <regex>
#include <sstream>

#include "winehosttest.h"

namespace {

// The lines of a Windows text file, without their CR LF ends; false when a line lacks its CR.
bool splitLines(const std::string& text, std::vector<std::string>& lines) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line.back() != '\r') return false;
        line.pop_back();
        lines.push_back(line);
    }
    return true;
}

class LogFileTest : public WineHostTest {};

TEST_F(LogFileTest, EveryLineHasTheFixedLayoutFromLaunchToRemoval) {
    auto host = startHost();
    ASSERT_EQ(host->request(R"({"type":"version"})"), winehost::versionResponse());
    host->closeInput();
    ASSERT_EQ(host->waitExit(), 0);

    std::vector<std::string> lines;
    ASSERT_TRUE(splitLines(log(), lines)) << log();
    ASSERT_GE(lines.size(), 4u) << log();
    const std::regex layout(
        R"(\d\d-\d\d-\d{4} \d\d:\d\d:\d\d\.\d{3} \[\d+\] (DEBUG|INFO |WARN |ERROR) )"
        R"((TARNSigning|RequestHandler|CertificateSelection|XMLSigner|IOCommunicator) - .+)");
    for (const std::string& line : lines) EXPECT_TRUE(std::regex_match(line, layout)) << line;
    EXPECT_NE(lines.front().find("INFO  TARNSigning - Executable launched"), std::string::npos);
    EXPECT_NE(lines.back().find("INFO  TARNSigning - Executable removed"), std::string::npos);
}

TEST_F(LogFileTest, VerboseModeFromTheEnvironmentUnlessTheRequestSaysOtherwise) {
    auto host = startHost({{"TARN_VERBOSE_LOGGING", "ON"}});
    ASSERT_TRUE(host->request(R"({"type":"version"})"));
    ASSERT_TRUE(host->request(R"({"type":"version","verbose":"on"})"));
    ASSERT_TRUE(host->request(R"({"type":"version","verbose":"ON"})"));
    host->closeInput();
    ASSERT_EQ(host->waitExit(), 0);
    // The answers of the first and the third request are logged whole.
    EXPECT_EQ(count(log(), "DEBUG IOCommunicator - Response message = {"), 2) << log();
}

TEST_F(LogFileTest, ALogPastItsLimitStartsAfreshAtTheNextRequest) {
    const struct {
        std::size_t bytes;
        bool kept;
    } rows[] = {{17000, true}, {18001, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.bytes);
        const std::string filler(row.bytes, 'x');
        writeFile(winehost::logPath(prefix()), filler);
        auto host = startHost();
        ASSERT_TRUE(host->request(R"({"type":"version"})"));
        host->closeInput();
        ASSERT_EQ(host->waitExit(), 0);
        const std::string text = log();
        EXPECT_EQ(text.rfind(filler, 0) == 0, row.kept);
        EXPECT_NE(text.find("INFO  RequestHandler - Request type = version"), std::string::npos);
    }
}

}  // namespace
