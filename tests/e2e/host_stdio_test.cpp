// The real host driven over its standard streams, as a parent process drives it.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <sstream>
#include <thread>

#include "hostexpectations.h"
#include "hostprocess.h"
#include "tempdir.h"

namespace {

using hostexpectations::errorResponse;
using hostexpectations::versionResponse;

// Starts the real host with no arguments, or with ones that must not select named pipes, and
// exchanges length-prefixed frames over its standard streams through HostProcess. Each test has
// its own home, where the host keeps its log file. The tests cover answers and error codes (101
// for bad requests, 100 for frames cut short), the 10485760-byte length limit, how the host ends
// (on end of input, a zero-length frame or the idle timeout), and the log file's layout, verbose
// switch and size limit. Error answers are always followed by exit status 1 and no further output.
class HostStdio : public ::testing::Test {
protected:
    // Arguments decide the transport; leaving them empty keeps the standard streams.
    HostProcess::Options options(std::vector<std::string> arguments = {}) {
        HostProcess::Options o;
        o.arguments = std::move(arguments);
        o.environment = hostEnvironment(home.path());
        return o;
    }
    std::string log() const { return readFile(home.file("tarn-signing.log")); }

    TempDir home{"tarn-home"};
};

TEST_F(HostStdio, VersionRequestIsAnsweredByteForByte) {
    HostProcess host(options());
    EXPECT_EQ(host.request(R"({"type":"version"})"), versionResponse());
    host.closeInput();
    EXPECT_EQ(host.waitExit(), 0);
}

TEST_F(HostStdio, TypeIsComparedAfterLowerCasing) {
    for (const char* type : {"VERSION", "Version", "vErSiOn"}) {
        HostProcess host(options());
        // Single-quoted strings are accepted too, as the version answers show.
        EXPECT_EQ(host.request(std::string("{'type':'") + type + "'}"), versionResponse()) << type;
    }
}

TEST_F(HostStdio, SeveralRequestsOnOneConnection) {
    HostProcess host(options());
    for (int i = 0; i < 5; ++i) {
        // An idle_timeout member in a request does not stop later requests on the same connection
        // from being answered.
        EXPECT_EQ(host.request(R"({"type":"version", "idle_timeout": 60000})"), versionResponse())
            << i;
    }
    host.closeInput();
    EXPECT_EQ(host.waitExit(), 0);
}

// Malformed requests are answered with code 101 and then end the host with status 1.
TEST_F(HostStdio, MalformedRequestsAreAnsweredAndEndTheHost) {
    // A type with a leading space is unknown, so no trimming is done; a non-string type counts as
    // missing; a JSON array or an unterminated string fails to parse.
    const struct {
        const char* request;
        const char* message;
    } rows[] = {
        {R"({"type":"sign2"})", "Unknown request type"},
        {R"({"type":" version"})", "Unknown request type"},
        {R"({"verbose":"ON"})", "Request type is missing from the request message"},
        {R"({"type":5})", "Request type is missing from the request message"},
        {R"(["version"])", "Failed to parse request message"},
        {"not json at all", "Failed to parse request message"},
        {R"({"type":"version)", "Failed to parse request message"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.request);
        HostProcess host(options());
        EXPECT_EQ(host.request(row.request), errorResponse(101, row.message));
        EXPECT_EQ(host.waitExit(), 1);
        // After the error frame the output is closed with nothing more in it.
        EXPECT_EQ(host.readAllOutput(), "") << "nothing after the error response";
    }
}

TEST_F(HostStdio, LengthAboveTheLimitIsRefusedBeforeAnyBodyByte) {
    // Length prefixes are little-endian. The third row has only the top bit set and is reported as
    // 2147483648, so the length is read as unsigned, not negative.
    const struct {
        std::string lengthBytes;
        const char* message;
    } rows[] = {
        {std::string("\x01\x00\xa0\x00", 4), "Invalid request message length 10485761"},
        {std::string("\xff\xff\xff\xff", 4), "Invalid request message length 4294967295"},
        {std::string("\x00\x00\x00\x80", 4), "Invalid request message length 2147483648"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.message);
        HostProcess host(options());
        // Only the four length bytes are sent; the host refuses without waiting for a body.
        ASSERT_TRUE(host.sendRaw(row.lengthBytes));
        EXPECT_EQ(host.receiveFrame(), errorResponse(101, row.message));
        EXPECT_EQ(host.waitExit(), 1);
    }
}

TEST_F(HostStdio, LengthOfExactlyTheLimitIsAccepted) {
    const std::string head = R"({"type":"version","padding":")";
    const std::string tail = "\"}";
    // The padding fills the body to exactly 10485760 bytes, the largest length accepted.
    const std::string body = head + std::string(10485760 - head.size() - tail.size(), 'x') + tail;
    ASSERT_EQ(body.size(), 10485760u);
    HostProcess host(options());
    EXPECT_EQ(host.request(body), versionResponse());
}

TEST_F(HostStdio, ZeroLengthFrameEndsTheHostWithoutAResponse) {
    HostProcess host(options());
    ASSERT_TRUE(host.sendRaw(std::string(4, '\0')));
    // Status 0 and no output: a zero-length frame is a normal ending, not an error.
    EXPECT_EQ(host.waitExit(), 0);
    EXPECT_EQ(host.readAllOutput(), "");
}

TEST_F(HostStdio, EndOfInputEndsTheHostAtOnce) {
    // The default idle timeout is two minutes: only the end of input can end the host here.
    HostProcess host(options());
    EXPECT_EQ(host.request(R"({"type":"version"})"), versionResponse());
    host.closeInput();
    // Waits at most ten seconds, far below the default two-minute idle timeout, so the exit must
    // come from the end of input.
    EXPECT_EQ(host.waitExit(10000), 0);
    EXPECT_EQ(host.readAllOutput(), "");
}

TEST_F(HostStdio, FrameCutShortByEndOfInputIsATransportFailure) {
    // Two bytes cut the length prefix; ten bytes are the four-byte prefix and six body bytes. Both
    // get code 100, a transport failure, rather than 101.
    const struct {
        std::string bytes;
        const char* message;
    } rows[] = {
        {std::string("\x10\x00", 2), "Error occurred reading request message length"},
        {encodeFrame(R"({"type":"version"})").substr(0, 10),
         "Error occurred reading request message"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.message);
        HostProcess host(options());
        ASSERT_TRUE(host.sendRaw(row.bytes));
        host.closeInput();
        // The error frame can still be read after input is closed, since only the host's input has
        // ended.
        EXPECT_EQ(host.receiveFrame(), errorResponse(100, row.message));
        EXPECT_EQ(host.waitExit(), 1);
    }
}

TEST_F(HostStdio, IdleTimeoutEndsTheHostWithStatusZero) {
    HostProcess host(options());
    // 1000 ms is raised to the 3000 ms minimum.
    EXPECT_EQ(host.request(R"({"type":"version","idle_timeout":1000})"), versionResponse());
    // 1.5 seconds is past the requested 1000 ms but before the 3000 ms minimum.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // waitExit(0) has no value while the host is still running.
    EXPECT_FALSE(host.waitExit(0).has_value()) << "ended before the 3000 ms minimum";
    EXPECT_EQ(host.waitExit(20000), 0);
    EXPECT_EQ(host.readAllOutput(), "");
    // The log records the requested value, not the raised one.
    EXPECT_NE(log().find("Setting idle timeout = 1000"), std::string::npos);
}

TEST_F(HostStdio, OnlyTheFirstArgumentStartingWithSlashNpSelectsNamedPipes) {
    // "/NP", "-np", "np" and a second-place "/np" all leave the host on standard streams, so the
    // match is case-sensitive and looks only at the first argument.
    for (std::vector<std::string> arguments :
         {std::vector<std::string>{"/NP"}, {"-np"}, {"np"}, {"x", "/np"}}) {
        HostProcess host(options(arguments));
        EXPECT_EQ(host.request(R"({"type":"version"})"), versionResponse()) << arguments[0];
    }
}

// A parent may join the host's standard error to its output: nothing but frames may appear
// there, even when the log file cannot be written.
TEST_F(HostStdio, OutputHoldsOnlyFramesEvenWhenTheLogCannotBeWritten) {
    HostProcess::Options o = options();
    // A HOME folder that does not exist keeps the log file from being written, while verbose mode
    // adds as many log lines as possible.
    o.environment["HOME"] = home.file("no-such-folder");
    o.environment["TARN_VERBOSE_LOGGING"] = "ON";
    o.standardErrorOnOutput = true;
    HostProcess host(o);
    EXPECT_EQ(host.request(R"({"type":"version"})"), versionResponse());
    EXPECT_EQ(host.request(R"({"type":"nope"})"), errorResponse(101, "Unknown request type"));
    EXPECT_EQ(host.waitExit(), 1);
    // Both answers matched exactly and nothing followed, so no log or error text reached the
    // joined output.
    EXPECT_EQ(host.readAllOutput(), "");
}

// The log file: its place, line layout, first and last lines.
TEST_F(HostStdio, LogLinesFollowTheLayout) {
    HostProcess host(options());
    ASSERT_EQ(host.request(R"({"type":"version"})"), versionResponse());
    host.closeInput();
    ASSERT_EQ(host.waitExit(), 0);

    // Each line is a date, a time with milliseconds, the process id in brackets, a level padded to
    // five characters, a logger name, " - " and the message.
    const std::regex line(
        R"(\d\d-\d\d-\d{4} \d\d:\d\d:\d\d\.\d{3} \[(\d+)\] (DEBUG|INFO |WARN |ERROR) (\w+) - (.*))");
    std::istringstream lines(log());
    std::vector<std::string> messages;
    std::string text;
    while (std::getline(lines, text)) {
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(text, parts, line)) << text;
        // Every line comes from this run's process.
        EXPECT_EQ(parts[1], std::to_string(host.pid()));
        messages.push_back(parts[3].str() + " - " + parts[4].str());
    }
    ASSERT_GE(messages.size(), 3u);
    EXPECT_EQ(messages.front(), "TARNSigning - Executable launched");
    EXPECT_EQ(messages.back(), "TARNSigning - Executable removed");
    const std::string all = log();
    EXPECT_NE(all.find("INFO  IOCommunicator - Request message length = 18\n"), std::string::npos);
    EXPECT_NE(all.find("INFO  RequestHandler - Request type = version\n"), std::string::npos);
    EXPECT_EQ(all.find("DEBUG"), std::string::npos) << "normal mode writes no DEBUG lines";
}

TEST_F(HostStdio, LogIsAppendedAcrossRuns) {
    for (int run = 0; run < 2; ++run) {
        HostProcess host(options());
        host.request(R"({"type":"version"})");
        host.closeInput();
        host.waitExit();
    }
    std::size_t launches = 0;
    // The log is read again on every step; two runs must leave two start-up lines in one file.
    for (std::size_t at = log().find("Executable launched"); at != std::string::npos;
         at = log().find("Executable launched", at + 1)) {
        ++launches;
    }
    EXPECT_EQ(launches, 2u);
}

TEST_F(HostStdio, ErrorIsLoggedBeforeTheLinesOfSendingTheErrorResponse) {
    HostProcess host(options());
    host.request(R"({"type":"nope"})");
    host.waitExit();
    const std::string all = log();
    const auto error = all.find("ERROR TARNSigning - Unknown request type");
    // rfind finds the last sending line, the one for the error response, which must come after the
    // error line.
    const auto sending = all.rfind("Sending response message");
    ASSERT_NE(error, std::string::npos);
    ASSERT_NE(sending, std::string::npos);
    EXPECT_LT(error, sending);
    EXPECT_NE(all.rfind("Executable removed"), std::string::npos);
}

// Verbose mode: the request's "verbose" decides when it is a non-empty string; the
// environment variable decides otherwise. Only "ON" switches it on.
TEST_F(HostStdio, VerboseModeTable) {
    // "\"On\"" and "\"YES\"" with the variable ON still give no DEBUG lines: a non-empty string
    // decides alone. "\"\"" and the number 1 leave the decision to the variable.
    const struct {
        const char* verboseMember;  // JSON text of the member, or null for none
        const char* environment;    // value of TARN_VERBOSE_LOGGING, or null for unset
        bool debug;
    } rows[] = {
        {"\"ON\"", nullptr, true}, {"\"on\"", nullptr, false}, {"\"On\"", "ON", false},
        {"\"YES\"", "ON", false},  {"\"true\"", "ON", false},  {nullptr, "ON", true},
        {nullptr, "on", false},    {"\"\"", "ON", true},       {"1", "ON", true},
        {nullptr, nullptr, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.verboseMember ? row.verboseMember : "(none)") + " / " +
                     (row.environment ? row.environment : "(unset)"));
        TempDir runHome("tarn-home");
        HostProcess::Options o;
        o.environment = hostEnvironment(runHome.path());
        if (row.environment) o.environment["TARN_VERBOSE_LOGGING"] = row.environment;
        HostProcess host(o);
        std::string request = R"({"type":"version")";
        if (row.verboseMember) request += std::string(R"(,"verbose":)") + row.verboseMember;
        request += "}";
        ASSERT_TRUE(host.request(request).has_value());
        host.closeInput();
        host.waitExit();
        const std::string all = readFile(runHome.file("tarn-signing.log"));
        // In verbose mode the request is logged verbatim and the response is logged too; both
        // checks must agree with the row.
        const bool hasDebug = all.find("DEBUG RequestHandler - Request message = " + request +
                                       "\n") != std::string::npos;
        EXPECT_EQ(hasDebug, row.debug);
        EXPECT_EQ(all.find("DEBUG IOCommunicator - Response message = {") != std::string::npos,
                  row.debug);
    }
}

TEST_F(HostStdio, FirstLinesOfARunAreInfoEvenWithTheVariableOn) {
    HostProcess::Options o = options();
    o.environment["TARN_VERBOSE_LOGGING"] = "ON";
    HostProcess host(o);
    host.request(R"({"type":"version"})");
    host.closeInput();
    host.waitExit();
    const std::string all = log();
    const auto firstDebug = all.find("DEBUG");
    // With the variable ON, DEBUG lines start only after the request has been read, so the
    // start-up lines stay INFO.
    const auto requestRead = all.find("INFO  IOCommunicator - Request message read");
    ASSERT_NE(firstDebug, std::string::npos);
    ASSERT_NE(requestRead, std::string::npos);
    EXPECT_LT(requestRead, firstDebug);
}

// The size limit: a file over the limit is started afresh when the next request is handled.
// (The start-up lines are appended before the check; the exact boundary is a unit test.)
TEST_F(HostStdio, LogSizeLimitTable) {
    // The limit depends on the request's verbose setting: 100000 bytes are kept in verbose mode
    // but restarted in normal mode. The rows sit on either side of each limit, between 16000 and
    // 18001 normal and between 590000 and 594001 verbose.
    const struct {
        std::size_t size;
        bool verbose;
        bool restarted;
    } rows[] = {
        {16000, false, false}, {18001, false, true},  {590000, true, false},
        {594001, true, true},  {100000, true, false}, {100000, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.size) + (row.verbose ? " verbose" : " normal"));
        TempDir runHome("tarn-home");
        const std::string path = runHome.file("tarn-signing.log");
        // "OLD" plus size − 4 dots plus a newline is exactly size bytes; for 16000 that is 3 +
        // 15996 + 1.
        writeFile(path, "OLD" + std::string(row.size - 4, '.') + "\n");
        HostProcess::Options o;
        o.environment = hostEnvironment(runHome.path());
        HostProcess host(o);
        const std::string request =
            std::string(R"({"type":"version","verbose":")") + (row.verbose ? "ON" : "OFF") + "\"}";
        ASSERT_TRUE(host.request(request).has_value());
        host.closeInput();
        host.waitExit();
        const std::string all = readFile(path);
        // The file still starts with "OLD" exactly when it was not restarted.
        EXPECT_EQ(all.rfind("OLD", 0) == 0, !row.restarted);
        if (row.restarted) {
            // The new file holds this request's lines from the settings on, not the start-up.
            EXPECT_EQ(all.find("Executable launched"), std::string::npos);
            EXPECT_NE(all.find("Request type = version"), std::string::npos);
            // A restarted file lacks the start-up lines and stays well under the normal limit.
            EXPECT_LT(all.size(), 18000u);
        }
    }
}

}  // namespace
