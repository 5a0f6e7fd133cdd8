// The Windows host over its standard streams, started by its parent with anonymous pipes
// (host-relay): frames pass byte for byte, whatever bytes their length fields hold, and the
// host ends at the end of its input, after its idle timeout, at a frame of length 0, and after
// a failed write.
#include <chrono>

#include "framestream.h"
#include "responsetexts.h"
#include "winehosttest.h"

namespace {

using responsetexts::errorResponse;

// {"type":"version"} padded with blanks to exactly size bytes.
std::string versionRequestOfSize(std::size_t size) {
    const std::string head = R"({"type":"version")";
    return head + std::string(size - head.size() - 1, ' ') + "}";
}

// A sign request refused for its algorithm, whose answer is errorResponse(108, ...).
std::string unknownAlgorithmRequest(const std::string& algorithm) {
    return R"({"type":"sign","signature_algorithm":")" + algorithm +
           R"(","user_details":{"name":"n","email":"e","abn":"a","aki":[]},)"
           R"("xml_data":[{"data":"QQ=="}]})";
}

class StdioTest : public WineHostTest {};

// Text mode would turn a 0x0A length byte into 0x0D 0x0A on the way out, drop the 0x0D of 0x0D
// 0x0A on the way in, and end the input at 0x1A.
TEST_F(StdioTest, LengthBytesPassUntranslatedInBothDirections) {
    const std::string expectedVersion = winehost::versionResponse();
    auto host = startHost();
    std::string expectedOutput;
    for (std::size_t size : {0x1aU, 0x0a0dU, 0x0d0aU, 0x1a1aU}) {
        SCOPED_TRACE(size);
        ASSERT_TRUE(host->sendFrame(versionRequestOfSize(size)));
        expectedOutput += framestream::encodeFrame(expectedVersion);
    }
    // Answers whose lengths hold 0x0a and 0x0d bytes.
    const std::string prefix = "Unrecognised signature algorithm: ";
    for (std::size_t length : {0x10aU, 0x10dU, 0xd0aU}) {
        const std::size_t base = errorResponse(108, prefix).size();
        ASSERT_LT(base, length);
        const std::string algorithm(length - base, 'x');
        const std::string expected = errorResponse(108, prefix + algorithm);
        ASSERT_EQ(expected.size(), length);
        ASSERT_TRUE(host->sendFrame(unknownAlgorithmRequest(algorithm)));
        expectedOutput += framestream::encodeFrame(expected);
    }
    host->closeInput();
    EXPECT_EQ(host->readAllOutput(), expectedOutput);
    EXPECT_EQ(host->waitExit(), 0);
}

TEST_F(StdioTest, TheLargestRequestIsTakenAndALargerOneRefusedUnread) {
    auto host = startHost();
    EXPECT_EQ(host->request(versionRequestOfSize(10485760)), winehost::versionResponse());
    ASSERT_TRUE(host->sendRaw(std::string("\x01\x00\xa0\x00", 4)));  // 10485761
    EXPECT_EQ(host->receiveFrame(), errorResponse(101, "Invalid request message length 10485761"));
    EXPECT_EQ(host->waitExit(), 1);
}

TEST_F(StdioTest, TheEndOfInputEndsTheHostAtOnce) {
    auto host = startHost();
    ASSERT_TRUE(host->request(R"({"type":"version"})"));
    host->closeInput();
    EXPECT_EQ(host->waitExit(), 0);
    EXPECT_NE(log().find("INFO  IOCommunicator - End of standard input"), std::string::npos)
        << log();
}

TEST_F(StdioTest, AFrameOfLengthZeroEndsTheHostWithoutAnAnswer) {
    auto host = startHost();
    ASSERT_TRUE(host->sendRaw(std::string(4, '\0')));
    EXPECT_EQ(host->readAllOutput(), "");
    EXPECT_EQ(host->waitExit(), 0);
}

// The input stays open: only the idle timeout ends the host, which polls the pipe for a
// waiting request.
TEST_F(StdioTest, TheIdleTimeoutEndsAHostWhoseParentKeepsItsInputOpen) {
    auto host = startHost();
    ASSERT_TRUE(host->request(R"({"type":"version","idle_timeout":3000})"));
    const auto answered = std::chrono::steady_clock::now();
    EXPECT_EQ(host->waitExit(30000), 0);
    // A lower bound only: the host waits out its timeout.
    EXPECT_GE(std::chrono::steady_clock::now() - answered, std::chrono::milliseconds(2900));
    EXPECT_NE(log().find("INFO  IOCommunicator - Idle timeout expired"), std::string::npos)
        << log();
}

// The parent stops reading: the next answer cannot be written, and the host ends with status 1
// without trying to write again.
TEST_F(StdioTest, AFailedWriteEndsTheHost) {
    auto host = startHost();
    ASSERT_TRUE(host->request(R"({"type":"version"})"));
    host->closeOutput();
    // The relay notices at its next write and closes its end of the host's output; the host
    // at its first write after that.
    for (int i = 0; i < 50 && !host->waitExit(100); ++i) {
        host->sendFrame(R"({"type":"version"})");
    }
    EXPECT_EQ(host->waitExit(), 1);
    const std::string text = log();
    EXPECT_NE(text.find("ERROR IOCommunicator - Error occurred writing response message"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.rfind("INFO  TARNSigning - Executable removed"),
              text.size() - std::string("INFO  TARNSigning - Executable removed\r\n").size())
        << text;
}

}  // namespace
