#include "framednativecommunicator.h"

#include <algorithm>
#include <cstdint>

#include "technicalexception.h"

std::size_t FramedNativeCommunicator::readUpTo(char* buffer, std::size_t size) {
    std::size_t total = 0;
    while (total < size) {
        const std::size_t count = readBytes(buffer + total, size - total);
        if (count == 0) break;
        total += count;
    }
    return total;
}

std::string FramedNativeCommunicator::readMessage() {
    unsigned char lengthBytes[4] = {0, 0, 0, 0};
    if (readUpTo(reinterpret_cast<char*>(lengthBytes), sizeof lengthBytes) != sizeof lengthBytes) {
        throw TechnicalException(texts.lengthRead);
    }
    const std::uint32_t length = static_cast<std::uint32_t>(lengthBytes[0]) |
                                 static_cast<std::uint32_t>(lengthBytes[1]) << 8 |
                                 static_cast<std::uint32_t>(lengthBytes[2]) << 16 |
                                 static_cast<std::uint32_t>(lengthBytes[3]) << 24;

    // Never read past the announced body: what follows belongs to the next frame.
    std::string message;
    char chunk[chunkSize];
    while (message.size() < length) {
        const std::size_t wanted = std::min<std::size_t>(chunkSize, length - message.size());
        const std::size_t count = readBytes(chunk, wanted);
        if (count == 0) throw TechnicalException(texts.bodyRead);
        message.append(chunk, count);
    }
    return message;
}

void FramedNativeCommunicator::sendMessage(const std::string& message) {
    const auto size = static_cast<std::uint32_t>(message.size());
    const char lengthBytes[4] = {
        static_cast<char>(size & 0xff), static_cast<char>(size >> 8 & 0xff),
        static_cast<char>(size >> 16 & 0xff), static_cast<char>(size >> 24 & 0xff)};
    if (!writeBytes(lengthBytes, sizeof lengthBytes)) throw TechnicalException(texts.lengthWrite);

    std::size_t total = 0;
    while (total < message.size()) {
        const std::size_t chunk = std::min(chunkSize, message.size() - total);
        if (!writeBytes(message.data() + total, chunk)) throw TechnicalException(texts.chunkWrite);
        total += chunk;
    }
    if (total != message.size()) throw TechnicalException(texts.totalWrite);
}
