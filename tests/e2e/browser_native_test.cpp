// The browser extension's native program, started as a browser starts it (standard streams,
// the browser's frame) from a folder that also holds the host and the allow-list: the
// messages of the extension in, the answers in parts out.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "answersplitter.h"
#include "browserrelay.h"
#include "framecodec.h"
#include "hostexpectations.h"
#include "hostprocess.h"
#include "jsonxx.h"
#include "nssfixture.h"
#include "signrequests.h"
#include "tempdir.h"

namespace {

namespace fs = std::filesystem;

// This address falls within the allow-list written in SetUp, whose one pattern takes this address
// on any port and path.
const std::string allowedUrl = "http://127.0.0.1:8123/signing/page.html";
// The native program's answer for a sender outside the allow-list, compared as exact text with its
// spacing.
const std::string refused =
    R"({"result": "error", "error_code": 106, "error_message": "Site not allowed"})";
// The answer when the browser's frame is not JSON or lacks a readable member, as the malformed
// rows below show.
const std::string malformedMessage =
    R"({"result": "error", "error_code": 101, "error_message": "Malformed message from the browser extension"})";

// The host's request travels as a JSON string inside the message member, not as a nested object,
// next to the number id and the sender's address.
std::string browserMessage(double id, const std::string& url, const std::string& message) {
    jsonxx::Object object;
    object.set("id", id);
    object.set("url", url);
    object.set("message", message);
    return object.json();
}

class BrowserNative : public ::testing::Test {
protected:
    // Builds the install folder: the host and the native program are copied from the build folder
    // beside the allow-list. The runtime folder is made owner-only before it becomes
    // XDG_RUNTIME_DIR, and the extension origin is the one argument. Nothing is sent before the
    // program's first frame arrives, a greeting whose ready member must be true.
    void SetUp() override {
        const fs::path built = fs::path(TARN_SIGNING_PATH).parent_path();
        fs::copy_file(TARN_SIGNING_PATH, install.file("tarn-signing"));
        fs::copy_file(built / "tarn-signing-browser", install.file("tarn-signing-browser"));
        writeFile(install.file("tarn-signing-ie.json"),
                  R"({"allowed_sites": ["http://127.0.0.1:*/*"]})");
        fs::permissions(runtime.path(), fs::perms::owner_all);
        HostProcess::Options options;
        options.executable = install.file("tarn-signing-browser");
        options.arguments = {"chrome-extension://lbpcbmbkkbicmgbmncdleinjojfkdkae/"};
        options.environment = hostEnvironment(home.path());
        options.environment["XDG_RUNTIME_DIR"] = runtime.path();
        native = std::make_unique<HostProcess>(options);
        const auto ready = native->receiveFrame();
        ASSERT_TRUE(ready);
        jsonxx::Object greeting;
        ASSERT_TRUE(greeting.parse(*ready));
        EXPECT_TRUE(greeting.get<jsonxx::Boolean>("ready"));
    }

    void TearDown() override {
        // Closing the program's input ends its stream, and it must then exit with status 0.
        native->closeInput();
        EXPECT_EQ(native->waitExit(), 0);
    }

    // The answer to one message, joined from its parts; none when the stream ended. Each
    // part must be within the browsers' limit and carry the expected id.
    std::optional<std::string> answer(const jsonxx::Value& id, std::size_t* parts = nullptr) {
        // Parts are read until one has more set to false. count starts at 1, so it equals the
        // number of parts read when the last one arrives. Each frame is awaited with the limit
        // 60000 given to receiveFrame.
        std::string joined;
        for (std::size_t count = 1;; ++count) {
            const auto frame = native->receiveFrame(60000);
            // A missing frame gives nullopt, never the parts joined so far.
            if (!frame) return std::nullopt;
            EXPECT_LE(frame->size(), AnswerSplitter::maximumMessageLength);
            jsonxx::Object part;
            EXPECT_TRUE(part.parse(*frame)) << *frame;
            // A null id is expected only where the message's own id could not be read.
            if (id.is<jsonxx::Null>()) {
                EXPECT_TRUE(part.has<jsonxx::Null>("id")) << *frame;
            } else {
                EXPECT_EQ(part.get<jsonxx::Number>("id"), id.get<jsonxx::Number>());
            }
            joined += part.get<jsonxx::String>("part");
            if (!part.get<jsonxx::Boolean>("more")) {
                if (parts != nullptr) *parts = count;
                return joined;
            }
        }
    }

    // A failed send is recorded as a test failure, but the answer is still awaited.
    std::optional<std::string> ask(double id, const std::string& url, const std::string& text) {
        EXPECT_TRUE(native->sendFrame(browserMessage(id, url, text)));
        return answer(id);
    }

    std::string versionAnswer() const {
        // The expected version answer is built from the canonical path of the install folder, and
        // compared as exact text.
        return hostexpectations::versionResponse(fs::canonical(install.path()).string());
    }

    // install holds the copied programs and the allow-list; home goes to hostEnvironment; runtime
    // becomes XDG_RUNTIME_DIR.
    TempDir install{"tarn-browser-native"};
    TempDir home;
    TempDir runtime;
    std::unique_ptr<HostProcess> native;
};

TEST_F(BrowserNative, AnswersAsThePluginDoesForTheSendersAddress) {
    const std::string version = R"({"type":"version"})";
    // The same version request is answered or refused with 106 depending only on the url. A path
    // that merely contains the allowed address, user information before the host, and an empty
    // address are all refused. An address without a port is accepted even though the pattern
    // spells out a port. The host's own parse failure comes back unchanged.
    const struct {
        const char* name;
        std::string url;
        std::string message;
        std::string expected;
    } rows[] = {
        {"allowed page", allowedUrl, version, versionAnswer()},
        {"another port", "http://127.0.0.1/", version, versionAnswer()},
        {"refused page", "https://evil.test/", version, refused},
        {"allowed host in the path", "https://evil.test/http://127.0.0.1:1/", version, refused},
        {"user information", "http://user@127.0.0.1:8123/", version, refused},
        {"no address", "", version, refused},
        {"the host's own error", allowedUrl, "{",
         hostexpectations::errorResponse(101, "Failed to parse request message")},
        {"allowed again after the host ended", allowedUrl, version, versionAnswer()},
    };
    // Each row gets the next id, so a mixed-up answer fails on its id inside answer.
    double id = 1;
    for (const auto& row : rows) {
        EXPECT_EQ(ask(id++, row.url, row.message), row.expected) << row.name;
    }
}

TEST_F(BrowserNative, MalformedMessagesGetAnErrorAndTheNextOneWorks) {
    // Each row pairs a raw frame with the id its answer must carry: the number when it could be
    // read, and null when the text is not JSON or the id is a string.
    const struct {
        const char* message;
        jsonxx::Value id;
    } rows[] = {
        {"not json", jsonxx::Null()},
        {R"({"id": 4, "message": "{}"})", 4},
        {R"({"id": "5", "url": "http://127.0.0.1/", "message": "{}"})", jsonxx::Null()},
    };
    for (const auto& row : rows) {
        // sendFrame sends these frames as they stand, without building them through
        // browserMessage.
        ASSERT_TRUE(native->sendFrame(row.message));
        EXPECT_EQ(answer(row.id), malformedMessage) << row.message;
    }
    // After three refused frames, the program still relays a well-formed message to the host.
    EXPECT_EQ(ask(9, allowedUrl, R"({"type":"version"})"), versionAnswer());
}

TEST_F(BrowserNative, AMessageOverTheLimitIsAnsweredAndSkipped) {
    // One byte over the limit of what the program accepts from the browser.
    const std::uint32_t length = BrowserRelay::maximumMessageLength + 1;
    const auto header = FrameCodec::encodeLength(length);
    // The header is written raw, so the announced length can exceed the limit.
    ASSERT_TRUE(native->sendRaw(std::string(header.begin(), header.end())));
    const std::string block(1 << 20, ' ');
    // The body goes out in blocks of 1 << 20 bytes, with the last block cut to what remains. For a
    // length of 2097153, the loop sends 1048576, then 1048576, then 1.
    for (std::uint32_t sent = 0; sent < length; sent += static_cast<std::uint32_t>(block.size())) {
        ASSERT_TRUE(
            native->sendRaw(block.substr(0, std::min<std::size_t>(block.size(), length - sent))));
    }
    // The answer has a null id because the message is never parsed. Since the version request
    // after it is answered, the whole oversized body was read past.
    EXPECT_EQ(
        answer(jsonxx::Null()),
        R"({"result": "error", "error_code": 101, "error_message": "Message from the browser extension is too long"})");
    EXPECT_EQ(ask(2, allowedUrl, R"({"type":"version"})"), versionAnswer());
}

TEST_F(BrowserNative, ASignedDocumentOverTheLimitComesInPartsAndWhole) {
    // One certificate in a fresh store, which the host finds through TARN_NSS_DB.
    TempDir data{"tarn-browser-db"};
    NssFixture store{data.path()};
    CertificateSpec spec;
    spec.label = "signer";
    spec.emailAltNames = {"test.user@example.test"};
    store.add(spec);

    // Rendered text is repeated until the document reaches 3 MiB, so that the signed answer
    // exceeds 4 MiB and must come in several parts.
    std::string xml = "<Form><CounterpartData>Buyer</CounterpartData><RenderedData>";
    while (xml.size() < 3 * 1048576) xml += "<p>Line of rendered text 0123456789.</p>";
    xml += "</RenderedData></Form>";
    const jsonxx::Object request = signrequests::forCertificate(spec, {xml});

    // The host's own answer, straight from its standard streams.
    HostProcess::Options direct;
    direct.executable = install.file("tarn-signing");
    direct.environment = hostEnvironment(home.path());
    direct.environment["TARN_NSS_DB"] = store.path();
    // The reference answer comes from the host started on its own with the same store, so the
    // relayed answer can be compared byte for byte.
    const auto expected = HostProcess(direct).request(request.json(), 60000);
    ASSERT_TRUE(expected);
    ASSERT_NE(expected->find("\"result\": \"ok\""), std::string::npos) << expected->substr(0, 300);
    ASSERT_GT(expected->size(), 4 * 1048576u);

    // The native program's host finds the store through the same variable.
    native->closeInput();
    // The program from SetUp was started without the store variable, so it must end with status 0
    // and is replaced.
    ASSERT_EQ(native->waitExit(), 0);
    HostProcess::Options options;
    options.executable = install.file("tarn-signing-browser");
    options.environment = hostEnvironment(home.path());
    options.environment["XDG_RUNTIME_DIR"] = runtime.path();
    options.environment["TARN_NSS_DB"] = store.path();
    native = std::make_unique<HostProcess>(options);
    // Here the greeting is only awaited, not checked.
    ASSERT_TRUE(native->receiveFrame());

    std::size_t parts = 0;
    ASSERT_TRUE(native->sendFrame(browserMessage(5, allowedUrl, request.json())));
    // The joined parts must equal the direct answer exactly, and it must take at least five parts.
    EXPECT_EQ(answer(5, &parts), *expected);
    EXPECT_GE(parts, 5u);
}

// There is no fixture here: the program runs straight from the build folder, with no install
// folder beside it and no XDG_RUNTIME_DIR.
TEST(BrowserNativeStream, AFrameCutShortEndsTheProgramWithStatus1) {
    TempDir home;
    HostProcess::Options options;
    options.executable = fs::path(TARN_SIGNING_PATH).parent_path() / "tarn-signing-browser";
    options.environment = hostEnvironment(home.path());
    HostProcess native(options);
    ASSERT_TRUE(native.receiveFrame());
    // A length header is followed by only the start of a body. Closing the input then leaves the
    // frame incomplete, and the program must exit with status 1, not 0.
    ASSERT_TRUE(native.sendRaw(std::string("\x10\x00\x00\x00{\"id\"", 9)));
    native.closeInput();
    EXPECT_EQ(native.waitExit(), 1);
}

}  // namespace
