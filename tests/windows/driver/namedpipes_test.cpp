// The Windows host with "/np": its parent (host-relay) opens the named pipes of this user and
// talks frames over them.
#include <chrono>
#include <sstream>
#include <thread>

#include "framestream.h"
#include "responsetexts.h"
#include "winehosttest.h"

namespace {

const std::string kVersionRequest = R"({"type":"version"})";

class NamedPipesTest : public WineHostTest {};

TEST_F(NamedPipesTest, RequestsAreAnsweredByteForByteAndClosingTheInputEndsTheHost) {
    auto host = winehost::startWithNamedPipes(prefix());
    auto parent = winehost::connectToNamedPipes(prefix());
    EXPECT_EQ(parent->request(kVersionRequest), winehost::versionResponse());
    EXPECT_EQ(parent->request(kVersionRequest), winehost::versionResponse());
    const auto closed = std::chrono::steady_clock::now();
    parent->closeInput();
    EXPECT_EQ(host->waitExit(), 0);
    // A lower bound only: the host pauses a second before it ends.
    EXPECT_GE(std::chrono::steady_clock::now() - closed, std::chrono::milliseconds(1000));
    EXPECT_EQ(parent->waitExit(), 0) << "the host closed its output pipe";
    const std::string text = log();
    EXPECT_NE(text.find("INFO  NamedPipesCommunicator - Request message length = 18"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("INFO  NamedPipesCommunicator - Parent process closed the input pipe"),
              std::string::npos)
        << text;
}

// The answer to a request that ends the host reaches a parent that reads it only after the host
// has gone: the host closes its pipes without throwing away what is still unread.
TEST_F(NamedPipesTest, TheLastAnswerOutlivesTheHost) {
    auto host = winehost::startWithNamedPipes(prefix());
    auto parent = winehost::connectToNamedPipes(prefix(), "", 3000);
    ASSERT_TRUE(parent->sendFrame(R"({"verbose":"ON"})"));
    EXPECT_EQ(host->waitExit(), 1);
    EXPECT_EQ(parent->receiveFrame(), responsetexts::errorResponse(
                                          101, "Request type is missing from the request message"));
    EXPECT_EQ(parent->waitExit(), 0);
}

TEST_F(NamedPipesTest, ABodySplitOverSeveralWritesIsReassembled) {
    auto host = winehost::startWithNamedPipes(prefix());
    auto parent = winehost::connectToNamedPipes(prefix());
    const std::string frame =
        framestream::encodeFrame(R"({"type":"version","idle_timeout":60000})");
    // The length in two pieces, then the body in three, each a write of its own.
    for (const auto& [from, size] : std::vector<std::pair<std::size_t, std::size_t>>{
             {0, 2}, {2, 2}, {4, 7}, {11, 13}, {24, frame.size() - 24}}) {
        ASSERT_TRUE(parent->sendRaw(frame.substr(from, size)));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    EXPECT_EQ(parent->receiveFrame(), winehost::versionResponse());
    parent->closeInput();
    EXPECT_EQ(host->waitExit(), 0);
}

TEST_F(NamedPipesTest, ASecondHostIsRefusedWhileTheFirstHoldsThePipes) {
    auto first = winehost::startWithNamedPipes(prefix());
    auto parent = winehost::connectToNamedPipes(prefix());
    ASSERT_EQ(parent->request(kVersionRequest), winehost::versionResponse());

    auto second = winehost::startWithNamedPipes(prefix());
    EXPECT_EQ(second->waitExit(), 1);
    // ERROR_PIPE_BUSY: the one instance of the input pipe is taken.
    EXPECT_NE(log().find("ERROR NamedPipesCommunicator - Failed to create input pipe. System "
                         "error code = 231"),
              std::string::npos)
        << log();
    // The first host still serves.
    EXPECT_EQ(parent->request(kVersionRequest), winehost::versionResponse());
    parent->closeInput();
    EXPECT_EQ(first->waitExit(), 0);
}

TEST_F(NamedPipesTest, AFrameOfLengthZeroEndsTheHostWithoutAnAnswer) {
    auto host = winehost::startWithNamedPipes(prefix());
    auto parent = winehost::connectToNamedPipes(prefix());
    ASSERT_TRUE(parent->sendRaw(std::string(4, '\0')));
    EXPECT_EQ(host->waitExit(), 0);
    EXPECT_EQ(parent->readAllOutput(), "");
}

// Only the system, the user the host runs as and application packages may open the pipes.
TEST_F(NamedPipesTest, ThePipesAdmitTheSystemTheUserAndApplicationPackagesOnly) {
    auto host = winehost::startWithNamedPipes(prefix());
    const std::string securityFile = files.file("security.txt");
    auto parent = winehost::connectToNamedPipes(prefix(), securityFile);
    ASSERT_EQ(parent->request(kVersionRequest), winehost::versionResponse());
    // The descriptor's text, then the SID of the user the parent (and the host) runs as.
    std::istringstream lines(readFile(securityFile));
    std::string descriptor;
    std::string user;
    ASSERT_TRUE(std::getline(lines, descriptor) && std::getline(lines, user));
    ASSERT_EQ(user.rfind("S-1-5-", 0), 0u) << user;
    // Wine reports the access list but not the mandatory label.
    EXPECT_EQ(descriptor, "D:(A;;FA;;;SY)(A;;FA;;;" + user + ")(A;;FA;;;AC)");
    parent->closeInput();
    EXPECT_EQ(host->waitExit(), 0);
}

}  // namespace
