#include "framednativecommunicator.h"

#include "framecodec.h"
#include "technicalexception.h"

std::string FramedNativeCommunicator::readMessage() {
    FrameCodec::ReadResult frame = FrameCodec::readFrame(channel());
    switch (frame.status) {
        case FrameCodec::ReadStatus::complete:
            return std::move(frame.body);
        case FrameCodec::ReadStatus::bodyIncomplete:
            throw TechnicalException(texts.bodyRead);
        case FrameCodec::ReadStatus::ended:
        case FrameCodec::ReadStatus::lengthIncomplete:
        case FrameCodec::ReadStatus::tooLong:
            break;
    }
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
