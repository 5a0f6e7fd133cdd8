#include "namedpipescommunicator.h"

#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

#include "hostpipes.h"
#include "pipename.h"
#include "requestframe.h"
#include "technicalexception.h"

namespace {

log4cplus::Logger& logger() {
    static log4cplus::Logger instance = log4cplus::Logger::getInstance("NamedPipesCommunicator");
    return instance;
}

constexpr std::size_t chunkSize = 4096;
constexpr auto brokenPipeDelay = std::chrono::milliseconds(1000);

// Runs one set-up step; a failure is logged with the system's code and becomes the
// TechnicalException with the step's text.
template <typename Step>
void setUp(const char* failureText, Step step) {
    try {
        step();
    } catch (const PipeError& e) {
        if (*e.what() != '\0') LOG4CPLUS_ERROR(logger(), e.what());
        LOG4CPLUS_ERROR(logger(),
                        failureText << ". System error code = " << e.getSystemErrorCode());
        throw TechnicalException(failureText);
    }
}

// Reads until size bytes arrived or the input ended; returns the count.
std::size_t readUpTo(HostPipes& pipes, char* buffer, std::size_t size) {
    std::size_t total = 0;
    while (total < size) {
        const std::size_t count = pipes.readInput(buffer + total, size - total);
        if (count == 0) break;
        total += count;
    }
    return total;
}

// Writes all bytes; returns the count written before a failure stopped it.
std::size_t writeAll(HostPipes& pipes, const char* data, std::size_t size, int& errorCode) {
    std::size_t total = 0;
    try {
        while (total < size) {
            const std::size_t count = pipes.writeOutput(data + total, size - total);
            if (count == 0) break;
            total += count;
        }
    } catch (const PipeError& e) {
        errorCode = e.getSystemErrorCode();
    }
    return total;
}

}  // namespace

NamedPipesCommunicator::NamedPipesCommunicator()
    : pipes(
          std::make_unique<HostPipes>(buildPipeName("input-pipe"), buildPipeName("output-pipe"))) {
    setUp("Failed to create input pipe", [this] { pipes->createInputPipe(); });
    LOG4CPLUS_INFO(logger(), "Waiting for parent process to connect to input pipe");
    setUp("Failed to detect connection from parent process to input pipe",
          [this] { pipes->connectInputPipe(); });
    setUp("Failed to create output pipe", [this] { pipes->createOutputPipe(); });
    LOG4CPLUS_INFO(logger(), "Waiting for parent process to connect to output pipe");
    setUp("Failed to detect connection from parent process to output pipe",
          [this] { pipes->connectOutputPipe(); });
    LOG4CPLUS_INFO(logger(), "Parent process connected to named pipes");
}

NamedPipesCommunicator::~NamedPipesCommunicator() = default;

std::string NamedPipesCommunicator::readMessage() const {
    const auto pending = [this](int timeoutMs) { return pipes->waitForInput(timeoutMs); };
    if (!RequestFrame::awaitRequest(pending, logger())) return std::string();

    unsigned char lengthBytes[4] = {0, 0, 0, 0};
    std::size_t lengthRead = 0;
    try {
        lengthRead = readUpTo(*pipes, reinterpret_cast<char*>(lengthBytes), sizeof lengthBytes);
    } catch (const PipeError& e) {
        LOG4CPLUS_ERROR(logger(),
                        "Error occurred reading request message length. System error code = "
                            << e.getSystemErrorCode());
        throw TechnicalException("Error occurred reading request message length");
    }
    if (lengthRead == 0) {
        // The parent closed the input pipe: nothing more to serve.
        LOG4CPLUS_INFO(logger(), "Parent process closed the input pipe");
        std::this_thread::sleep_for(brokenPipeDelay);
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
    if (length == 0) {
        // An empty frame: the parent has nothing more to ask.
        LOG4CPLUS_INFO(logger(), "Empty request message");
        return std::string();
    }

    std::string message;
    message.reserve(length);
    char chunk[chunkSize];
    try {
        while (message.size() < length) {
            const std::size_t wanted = std::min<std::size_t>(chunkSize, length - message.size());
            const std::size_t count = pipes->readInput(chunk, wanted);
            if (count == 0) break;
            message.append(chunk, count);
        }
    } catch (const PipeError& e) {
        LOG4CPLUS_ERROR(logger(), "Error occurred reading request message. System error code = "
                                      << e.getSystemErrorCode());
        throw TechnicalException("Error occurred reading request message");
    }
    if (message.size() != length) {
        LOG4CPLUS_ERROR(logger(), "Error occurred reading request message, bytesRead="
                                      << message.size() << ", expected=" << length);
        throw TechnicalException("Error occurred reading request message");
    }
    LOG4CPLUS_INFO(logger(), "Request message read");
    return message;
}

void NamedPipesCommunicator::sendMessage(const std::string& message) const {
    RequestFrame::logResponse(message, logger());

    const auto lengthBytes = RequestFrame::encodeLength(message.size());
    int errorCode = 0;
    const std::size_t lengthWritten =
        writeAll(*pipes, lengthBytes.data(), lengthBytes.size(), errorCode);
    if (lengthWritten != lengthBytes.size()) {
        LOG4CPLUS_INFO(
            logger(), "Error occurred writing response message length to output pipe, bytesWritten="
                          << lengthWritten << ", expected=" << lengthBytes.size());
        throw TechnicalException("Error occurred writing response message length to output pipe");
    }

    std::size_t total = 0;
    while (total < message.size()) {
        const std::size_t chunk = std::min(chunkSize, message.size() - total);
        const std::size_t written = writeAll(*pipes, message.data() + total, chunk, errorCode);
        total += written;
        if (written != chunk) {
            LOG4CPLUS_ERROR(
                logger(),
                "Error occurred writing response message to output pipe. System error code = "
                    << errorCode);
            throw TechnicalException("Error occurred writing response message to output pipe");
        }
    }
    if (total != message.size()) {
        throw TechnicalException("Error occurred writing response message to output pipe");
    }
    LOG4CPLUS_INFO(logger(), "Response message sent");
}
