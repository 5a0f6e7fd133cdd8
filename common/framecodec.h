#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "bytechannel.h"

// The frame of every transport between the host and its parents: a 4-byte unsigned
// little-endian length, then that many bytes of one message. Bodies move in chunks of at most
// chunkSize bytes, and a read never takes a byte past the frame it reads.
class FrameCodec {
public:
    // Largest request body the host accepts, in bytes.
    static constexpr std::uint32_t maximumRequestLength = 10485760;
    static constexpr std::size_t chunkSize = 4096;
    static constexpr std::uint32_t noLimit = std::numeric_limits<std::uint32_t>::max();

    enum class ReadStatus {
        complete,          // body holds the whole message
        ended,             // the stream ended cleanly before the first byte of a frame
        lengthIncomplete,  // the stream ended or failed inside the length field
        tooLong,           // the announced length is above the limit; no body byte was read
        bodyIncomplete,    // the stream ended or failed inside the body
    };

    struct ReadResult {
        ReadStatus status = ReadStatus::ended;
        std::string body;
        std::uint32_t length = 0;   // the announced length, once the length field was read
        std::size_t bytesRead = 0;  // bytes of the part that was cut short
        int errorCode = 0;          // the system's code when a read failed
    };

    enum class WriteStatus { sent, lengthFailed, bodyFailed };

    struct WriteResult {
        WriteStatus status = WriteStatus::sent;
        std::size_t bytesWritten = 0;  // bytes of the part that failed
        int errorCode = 0;
    };

    // Reads one frame. An announced length above limit is refused before any body byte.
    static ReadResult readFrame(ByteChannel& channel, std::uint32_t limit = noLimit);
    // Writes the message as one frame.
    static WriteResult writeFrame(ByteChannel& channel, const std::string& message);

    static std::array<char, 4> encodeLength(std::uint32_t length);
    static std::uint32_t decodeLength(const std::array<char, 4>& bytes);
};
