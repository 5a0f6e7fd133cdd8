/*
 * Implements the read and write path shared by the host's transports over a HostChannel.
 * readMessage waits on the shared idle timer for a request, sets a deadline on the channel, reads
 * one length-prefixed frame through FrameCodec, and turns each failure status into a logged
 * exception. sendMessage writes one frame under a fresh deadline and handles failures the same
 * way. Subclasses supply the channel, the readiness check and the handling of ended input. An
 * empty string from readMessage tells the caller to stop serving.
 */
#include "framedcommunicator.h"

#include <log4cplus/loggingmacros.h>

#include "framecodec.h"
#include "idletimer.h"
#include "invalidargumentexception.h"
#include "responsewriteexception.h"
#include "technicalexception.h"

namespace {

// In awaitRequest, the longest single wait between timer checks, so expiry is noticed within about
// this many milliseconds.
constexpr int pollIntervalMs = 100;

// The end of the wait for the rest of a frame, or for the parent to take an answer.
HostChannel::Deadline deadline() {
    // The timeout is read on every call, so a timeout changed by one request's settings bounds the
    // next frame; the default 120000 ms gives two minutes from now.
    const auto timeout = std::chrono::milliseconds(
        static_cast<std::int64_t>(IdleTimer::getInstance().getTimeoutMs()));
    return std::chrono::steady_clock::now() + timeout;
}

std::string systemErrorDetail(int errorCode) {
    // Zero means no system code was recorded, and no suffix is added.
    return errorCode != 0 ? ". System error code = " + std::to_string(errorCode) : std::string();
}

}  // namespace

FramedCommunicator::FramedCommunicator(log4cplus::Logger& logger, const char* outputName)
    : log(logger), outputName(outputName) {}

bool FramedCommunicator::awaitRequest() const {
    // A request already waiting is taken before the timer is consulted.
    IdleTimer& timer = IdleTimer::getInstance();
    timer.start();
    // The result of the timed check is discarded: it only serves as a bounded pause, and the next
    // zero-wait check in the loop condition decides.
    while (!inputPending(0)) {
        if (timer.hasExpired()) {
            timer.stop();
            LOG4CPLUS_INFO(log, "Idle timeout expired");
            return false;
        }
        inputPending(pollIntervalMs);
    }
    // Once stopped, the timer cannot expire while the request is read and handled.
    timer.stop();
    LOG4CPLUS_INFO(log, "Received request message");
    return true;
}

std::string FramedCommunicator::readMessage() const {
    if (!awaitRequest()) return std::string();
    // The deadline is set only after the idle wait, so the rest of the frame must arrive within
    // one timeout from this point.
    channel().setDeadline(deadline());

    FrameCodec::ReadResult frame =
        FrameCodec::readFrame(channel(), FrameCodec::maximumRequestLength);
    switch (frame.status) {
        // The parent closed its end between frames; the subclass logs it, and the empty result
        // ends serving.
        case FrameCodec::ReadStatus::ended:
            inputEnded();
            return std::string();
        // Fewer than the four length bytes arrived before the end, an error or the deadline.
        case FrameCodec::ReadStatus::lengthIncomplete:
            LOG4CPLUS_ERROR(log, "Error occurred reading request message length, bytesRead="
                                     << frame.bytesRead << ", expected=4"
                                     << systemErrorDetail(frame.errorCode));
            throw TechnicalException("Error occurred reading request message length");
        // The body is never read when the announced length exceeds the limit.
        case FrameCodec::ReadStatus::tooLong:
            LOG4CPLUS_INFO(log, "Request message length = " << frame.length);
            LOG4CPLUS_ERROR(
                log, "Request message length is greater than " << FrameCodec::maximumRequestLength);
            throw InvalidArgumentException("Invalid request message length " +
                                           std::to_string(frame.length));
        // The length was valid, but the body stopped short of it.
        case FrameCodec::ReadStatus::bodyIncomplete:
            LOG4CPLUS_INFO(log, "Request message length = " << frame.length);
            LOG4CPLUS_ERROR(log, "Error occurred reading request message, bytesRead="
                                     << frame.bytesRead << ", expected=" << frame.length
                                     << systemErrorDetail(frame.errorCode));
            throw TechnicalException("Error occurred reading request message");
        case FrameCodec::ReadStatus::complete:
            break;
    }
    LOG4CPLUS_INFO(log, "Request message length = " << frame.length);
    // A zero-length frame gives the same empty result as ended input or an expired timer.
    if (frame.body.empty()) {
        // An empty frame: the parent has nothing more to ask.
        LOG4CPLUS_INFO(log, "Empty request message");
        return std::string();
    }
    LOG4CPLUS_INFO(log, "Request message read");
    return std::move(frame.body);
}

void FramedCommunicator::sendMessage(const std::string& message) const {
    LOG4CPLUS_INFO(log, "Sending response message");
    LOG4CPLUS_INFO(log, "Response message length = " << message.size());
    LOG4CPLUS_DEBUG(log, "Response message = " << message);

    // Each response gets its own deadline, so writing it is also bounded by one idle timeout.
    channel().setDeadline(deadline());
    const FrameCodec::WriteResult written = FrameCodec::writeFrame(channel(), message);
    switch (written.status) {
        // Even the four length bytes could not be written.
        case FrameCodec::WriteStatus::lengthFailed: {
            const std::string text =
                "Error occurred writing response message length to " + outputName;
            LOG4CPLUS_ERROR(log, text << ", bytesWritten=" << written.bytesWritten << ", expected=4"
                                      << systemErrorDetail(written.errorCode));
            throw ResponseWriteException(text);
        }
        // The length went out, but the body did not.
        case FrameCodec::WriteStatus::bodyFailed: {
            const std::string text = "Error occurred writing response message to " + outputName;
            LOG4CPLUS_ERROR(log, text << ", bytesWritten=" << written.bytesWritten << ", expected="
                                      << message.size() << systemErrorDetail(written.errorCode));
            throw ResponseWriteException(text);
        }
        case FrameCodec::WriteStatus::sent:
            break;
    }
    LOG4CPLUS_INFO(log, "Response message sent");
}
