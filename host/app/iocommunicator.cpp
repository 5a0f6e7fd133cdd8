#include "iocommunicator.h"

#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include <cstdint>

#include "requestframe.h"
#include "standardstreams.h"
#include "technicalexception.h"

namespace {

log4cplus::Logger& logger() {
    static log4cplus::Logger instance = log4cplus::Logger::getInstance("IOCommunicator");
    return instance;
}

}  // namespace

IOCommunicator::IOCommunicator() {
    standardstreams::useBinaryMode();
}

std::string IOCommunicator::readMessage() const {
    if (!RequestFrame::awaitRequest(standardstreams::inputPending, logger())) return std::string();

    unsigned char lengthBytes[4] = {0, 0, 0, 0};
    const std::size_t lengthRead =
        standardstreams::readInput(reinterpret_cast<char*>(lengthBytes), sizeof lengthBytes);
    if (lengthRead == 0) {
        // The parent closed our input between frames: nothing more to serve.
        LOG4CPLUS_INFO(logger(), "End of standard input");
        return std::string();
    }
    if (lengthRead != sizeof lengthBytes) {
        LOG4CPLUS_ERROR(logger(), "Error occurred reading request message length, bytesRead="
                                      << lengthRead << ", expected=" << sizeof lengthBytes);
        throw TechnicalException("Error occurred reading request message length");
    }
    const std::uint32_t length = RequestFrame::decodeLength(lengthBytes);
    LOG4CPLUS_INFO(logger(), "Request message length = " << length);
    RequestFrame::checkLength(length, logger());

    std::string message(length, '\0');
    if (length > 0) {
        const std::size_t bodyRead = standardstreams::readInput(&message[0], length);
        if (bodyRead != length) {
            LOG4CPLUS_ERROR(logger(), "Error occurred reading request message, bytesRead="
                                          << bodyRead << ", expected=" << length);
            throw TechnicalException("Error occurred reading request message");
        }
    }
    LOG4CPLUS_INFO(logger(), "Request message read");
    return message;
}

void IOCommunicator::sendMessage(const std::string& message) const {
    RequestFrame::logResponse(message, logger());

    const auto lengthBytes = RequestFrame::encodeLength(message.size());
    int errorCode = 0;
    if (!standardstreams::writeOutput(lengthBytes.data(), lengthBytes.size(), errorCode) ||
        !standardstreams::writeOutput(message.data(), message.size(), errorCode)) {
        // The parent has gone; the next read sees the end of input and ends the host.
        LOG4CPLUS_WARN(
            logger(), "Error occurred writing response message. System error code = " << errorCode);
        return;
    }
    LOG4CPLUS_INFO(logger(), "Response message sent");
}
