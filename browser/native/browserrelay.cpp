/*
 * Serves the browser's native messaging stream one frame at a time and answers each frame in
 * order. The first frame written is {"ready": true}. Each complete frame is parsed as a request
 * and run through a fresh SigningPlugin whose site is the sender's address. The answer text is
 * then written back as one or more frames from AnswerSplitter. Any read or write that breaks the
 * stream ends the loop.
 */
#include "browserrelay.h"

#include <array>
#include <memory>

#include "answersplitter.h"
#include "browserrequest.h"
#include "invalidargumentexception.h"
#include "sendersite.h"
#include "signingplugin.h"
#include "technicalexception.h"
#include "textconversion.h"

namespace {

constexpr const char* tooLongMessage = "Message from the browser extension is too long";
constexpr const char* internalFailure = "Internal failure of the native signing component";

}  // namespace

BrowserRelay::BrowserRelay(ByteChannel& browser, const AllowedSites& allowedSites,
                           NativeProcessLauncher& launcher)
    : browser(browser), allowedSites(allowedSites), launcher(launcher) {}

bool BrowserRelay::run() {
    jsonxx::Object ready;
    ready.set("ready", true);
    if (!write(ready.json())) return false;
    for (;;) {
        // A longer announced body is reported as tooLong before any of its bytes are read.
        FrameCodec::ReadResult frame = FrameCodec::readFrame(browser, maximumMessageLength);
        switch (frame.status) {
            case FrameCodec::ReadStatus::complete:
                // The body is parsed twice, once for the id and once inside answer(). A body
                // without a numeric id is still answered, with a null id. answer() catches its
                // failures, so every complete frame gets a reply.
                if (!send(BrowserRequest::idOf(frame.body), answer(frame.body))) return false;
                break;
            case FrameCodec::ReadStatus::tooLong:
                // Answered like any refused request; the next message starts after its body.
                if (!skip(frame.length)) return false;
                // The id is null because the body was skipped unread.
                if (!send(jsonxx::Null(),
                          SigningPlugin::errorText(InvalidArgumentException(tooLongMessage)))) {
                    return false;
                }
                break;
            case FrameCodec::ReadStatus::ended:
                return true;
            case FrameCodec::ReadStatus::lengthIncomplete:
            case FrameCodec::ReadStatus::bodyIncomplete:
                // The stream was cut inside a frame, so it cannot be resynchronised and serving
                // stops.
                return false;
        }
    }
}

// A new plug-in is made for every request, so no site or other plug-in state carries over from one
// request to the next. The url and message are converted from the system character set before use,
// and the answer is converted back.
std::string BrowserRelay::answer(const std::string& message) {
    try {
        const BrowserRequest request = BrowserRequest::parse(message);
        SigningPlugin plugin(allowedSites, launcher);
        plugin.setSite(
            std::make_shared<SenderSite>(textconversion::fromSystemCharacterSet(request.url)));
        return textconversion::toSystemCharacterSet(
            plugin.processMessage(textconversion::fromSystemCharacterSet(request.message)));
    } catch (const BaseException& e) {
        return SigningPlugin::errorText(e);
    } catch (const std::exception&) {
        // A failure outside the BaseException family also calls terminateNativeProcess on the
        // launcher before the technical error is returned.
        launcher.terminateNativeProcess();
        return SigningPlugin::errorText(TechnicalException(internalFailure));
    }
}

bool BrowserRelay::send(const jsonxx::Value& id, const std::string& answer) {
    // Each part is written as its own frame, within the default limit of 1048576 bytes. At the
    // first failed write the remaining parts are dropped.
    for (const std::string& message : AnswerSplitter().split(id, answer)) {
        if (!write(message)) return false;
    }
    return true;
}

bool BrowserRelay::write(const std::string& message) {
    return FrameCodec::writeFrame(browser, message).status == FrameCodec::WriteStatus::sent;
}

// Reads and discards the body of a refused frame so the next read starts at a length field.
// Example: 10000 bytes take at least three reads (4096, 4096, 1808). Fewer bytes per read mean
// more reads.
bool BrowserRelay::skip(std::uint32_t length) {
    std::array<char, FrameCodec::chunkSize> buffer;
    while (length > 0) {
        const std::size_t wanted = length < buffer.size() ? length : buffer.size();
        const ByteChannel::Transfer got = browser.read(buffer.data(), wanted);
        if (got.count == 0) return false;
        // got.count is at most wanted, which is at most length, so length cannot wrap below zero.
        length -= static_cast<std::uint32_t>(got.count);
    }
    return true;
}
