#pragma once

#include <cstddef>
#include <string>

#include "inativecommunicator.h"

// The frame format on a byte stream to the host (4 little-endian length bytes, then the
// body, moved in chunks of 4096 bytes), shared by the plug-in's transports. A transport
// supplies the byte stream and the texts of its failures.
class FramedNativeCommunicator : public INativeCommunicator {
public:
    struct Texts {
        const char* lengthRead;
        const char* bodyRead;
        const char* lengthWrite;
        const char* chunkWrite;
        const char* totalWrite;
    };

    static constexpr std::size_t chunkSize = 4096;

    std::string readMessage() override;
    void sendMessage(const std::string& message) override;

protected:
    explicit FramedNativeCommunicator(const Texts& texts) : texts(texts) {}

    // Reads up to size bytes (at least one unless the stream ended); 0 means the stream
    // ended or failed.
    virtual std::size_t readBytes(char* buffer, std::size_t size) = 0;
    // Writes all size bytes; false when the stream failed before that.
    virtual bool writeBytes(const char* data, std::size_t size) = 0;

private:
    std::size_t readUpTo(char* buffer, std::size_t size);

    Texts texts;
};
