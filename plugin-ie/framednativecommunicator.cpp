/*
 * Sends and reads frames through FrameCodec on the channel the subclass supplies. Each failure
 * becomes a TechnicalException carrying the transport's text. The deadline restarts before each
 * read, and the channel consults it.
 */
#include "framednativecommunicator.h"

#include "framecodec.h"
#include "technicalexception.h"

std::string FramedNativeCommunicator::readMessage() {
    deadline.start();
    FrameCodec::ReadResult frame = FrameCodec::readFrame(channel());
    if (frame.status == FrameCodec::ReadStatus::complete) return std::move(frame.body);
    // The deadline is checked before the status, so a read cut short by the timeout reports the
    // timeout text.
    if (deadline.passed()) throw TechnicalException(texts.answerTimeout);
    if (frame.status == FrameCodec::ReadStatus::bodyIncomplete)
        throw TechnicalException(texts.bodyRead);
    throw TechnicalException(texts.lengthRead);
}

void FramedNativeCommunicator::sendMessage(const std::string& message) {
    switch (FrameCodec::writeFrame(channel(), message).status) {
        case FrameCodec::WriteStatus::sent:
            return;
        case FrameCodec::WriteStatus::lengthFailed:
            throw TechnicalException(texts.lengthWrite);
        case FrameCodec::WriteStatus::bodyFailed:
            break;
    }
    throw TechnicalException(texts.bodyWrite);
}
