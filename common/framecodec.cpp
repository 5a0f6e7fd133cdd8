/*
 * Moves length-prefixed frames over a ByteChannel. readFrame reads the 4-byte length with
 * readFully, checks it against the caller's limit, and then grows the body chunk by chunk as bytes
 * arrive. writeFrame sends the encoded length, then the body in chunks, both through writeFully.
 * Each result says which part was cut short, how many of its bytes moved, and the channel's error
 * code.
 */
#include "framecodec.h"

#include <algorithm>

namespace {

// Reads until size bytes arrived or the stream ended or failed.
ByteChannel::Transfer readFully(ByteChannel& channel, char* buffer, std::size_t size) {
    ByteChannel::Transfer total;
    while (total.count < size) {
        const ByteChannel::Transfer got = channel.read(buffer + total.count, size - total.count);
        // A zero count stops the loop with the channel's code: 0 means the stream ended, anything
        // else a failure. Bytes already read stay counted.
        if (got.count == 0) {
            total.errorCode = got.errorCode;
            break;
        }
        total.count += got.count;
    }
    return total;
}

// Writes all bytes, in chunks of at most maximum; stops at the first failure.
ByteChannel::Transfer writeFully(ByteChannel& channel, const char* data, std::size_t size,
                                 std::size_t maximum) {
    ByteChannel::Transfer total;
    while (total.count < size) {
        // Capping each write at maximum keeps a single write no larger than the caller's chunk
        // size.
        const std::size_t wanted = std::min(maximum, size - total.count);
        const ByteChannel::Transfer put = channel.write(data + total.count, wanted);
        if (put.count == 0) {
            total.errorCode = put.errorCode;
            break;
        }
        total.count += put.count;
    }
    return total;
}

}  // namespace

// Little-endian, lowest byte first: 300 (0x12C) becomes the bytes 0x2C, 0x01, 0x00, 0x00.
std::array<char, 4> FrameCodec::encodeLength(std::uint32_t length) {
    return {static_cast<char>(length & 0xff), static_cast<char>(length >> 8 & 0xff),
            static_cast<char>(length >> 16 & 0xff), static_cast<char>(length >> 24 & 0xff)};
}

std::uint32_t FrameCodec::decodeLength(const std::array<char, 4>& bytes) {
    std::uint32_t length = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The unsigned char cast keeps a byte such as 0xFF at 255. Without it the byte would
        // sign-extend into the higher bits.
        length |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    }
    return length;
}

FrameCodec::ReadResult FrameCodec::readFrame(ByteChannel& channel, std::uint32_t limit) {
    ReadResult result;
    std::array<char, 4> lengthBytes{};
    const ByteChannel::Transfer lengthRead =
        readFully(channel, lengthBytes.data(), lengthBytes.size());
    if (lengthRead.count != lengthBytes.size()) {
        // Only a stream that ends cleanly before any length byte counts as ended. One to three
        // bytes, or a read error, makes lengthIncomplete.
        result.status = lengthRead.count == 0 && lengthRead.errorCode == 0
                            ? ReadStatus::ended
                            : ReadStatus::lengthIncomplete;
        result.bytesRead = lengthRead.count;
        result.errorCode = lengthRead.errorCode;
        return result;
    }
    result.length = decodeLength(lengthBytes);
    // The announced length is kept in result.length. The caller must consume that many bytes to
    // stay in step with the stream.
    if (result.length > limit) {
        result.status = ReadStatus::tooLong;
        return result;
    }

    // The body grows as it arrives, so an announced length costs no memory before its bytes,
    // and never holds more room than the announced length.
    std::string& body = result.body;
    while (body.size() < result.length) {
        const std::size_t have = body.size();
        const std::size_t wanted = std::min<std::size_t>(chunkSize, result.length - have);
        if (body.capacity() < have + wanted) {
            // Room doubles but never exceeds the announced length. With full reads, a 10000-byte
            // body reserves 4096, then 8192, then 10000.
            body.reserve(std::min<std::size_t>(result.length, std::max(2 * have, have + wanted)));
        }
        body.resize(have + wanted);
        const ByteChannel::Transfer got = channel.read(&body[have], wanted);
        // A short read only shrinks the body to the bytes that arrived. The loop then asks for the
        // rest.
        body.resize(have + got.count);
        if (got.count == 0) {
            result.status = ReadStatus::bodyIncomplete;
            result.bytesRead = body.size();
            result.errorCode = got.errorCode;
            // On failure bytesRead is the number of body bytes received, and the partial body is
            // discarded.
            body.clear();
            return result;
        }
    }
    result.status = ReadStatus::complete;
    return result;
}

FrameCodec::WriteResult FrameCodec::writeFrame(ByteChannel& channel, const std::string& message) {
    WriteResult result;
    // A size above 4294967295 would not fit the 32-bit length field.
    if (message.size() > noLimit) {
        // No length field can announce it.
        result.status = WriteStatus::lengthFailed;
        return result;
    }
    const auto lengthBytes = encodeLength(static_cast<std::uint32_t>(message.size()));
    const ByteChannel::Transfer lengthWritten =
        writeFully(channel, lengthBytes.data(), lengthBytes.size(), lengthBytes.size());
    if (lengthWritten.count != lengthBytes.size()) {
        result.status = WriteStatus::lengthFailed;
        result.bytesWritten = lengthWritten.count;
        result.errorCode = lengthWritten.errorCode;
        return result;
    }
    const ByteChannel::Transfer bodyWritten =
        writeFully(channel, message.data(), message.size(), chunkSize);
    // Any short body write reports bodyFailed with the bytes that did go out. Otherwise the
    // default status, sent, is returned.
    if (bodyWritten.count != message.size()) {
        result.status = WriteStatus::bodyFailed;
        result.bytesWritten = bodyWritten.count;
        result.errorCode = bodyWritten.errorCode;
    }
    return result;
}
