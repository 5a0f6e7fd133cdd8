// The frame readers of the host and of the plug-in over a byte channel that hands out the
// stream in chunks of sizes the fuzzer chooses: however the bytes arrive, each reader
// returns what it returns for the stream in one piece, and a complete frame's body is
// exactly the bytes its length announces.
#include <log4cplus/logger.h>
#include <log4cplus/loglevel.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "baseexception.h"
#include "bytechannel.h"
#include "framecodec.h"
#include "framedcommunicator.h"
#include "framednativecommunicator.h"
#include "hostchannel.h"

namespace {

// A stream of bytes given out in chunks of chosen sizes (a size of 0 reads as 1); writes
// are collected.
class ChunkedChannel : public HostChannel {
public:
    void setDeadline(Deadline) override {}

    ChunkedChannel(std::string bytes, std::vector<std::size_t> chunks)
        : bytes(std::move(bytes)), chunks(std::move(chunks)) {}

    Transfer read(char* buffer, std::size_t size) override {
        if (at >= bytes.size()) return {0, 0};
        std::size_t chunk = chunks.empty() ? bytes.size() : chunks[next++ % chunks.size()];
        chunk = std::max<std::size_t>(1, std::min({chunk, size, bytes.size() - at}));
        std::copy_n(bytes.data() + at, chunk, buffer);
        at += chunk;
        return {chunk, 0};
    }
    Transfer write(const char* data, std::size_t size) override {
        const std::size_t chunk = std::min<std::size_t>(size, 1 + written.size() % 7);
        written.append(data, chunk);
        return {chunk, 0};
    }

    std::string written;

private:
    std::string bytes;
    std::vector<std::size_t> chunks;
    std::size_t at = 0;
    std::size_t next = 0;
};

class HostReader : public FramedCommunicator {
public:
    explicit HostReader(ChunkedChannel& channel)
        : FramedCommunicator(logger, "output pipe"), byteChannel(channel) {}

protected:
    HostChannel& channel() const override { return byteChannel; }
    bool inputPending(int) const override { return true; }
    void inputEnded() const override {}

private:
    static log4cplus::Logger logger;
    ChunkedChannel& byteChannel;
};

log4cplus::Logger HostReader::logger = log4cplus::Logger::getInstance("Fuzz");

class PluginReader : public FramedNativeCommunicator {
public:
    explicit PluginReader(ChunkedChannel& channel)
        : FramedNativeCommunicator(texts), byteChannel(channel) {}

protected:
    ByteChannel& channel() override { return byteChannel; }

private:
    static constexpr Texts texts = {"length read", "body read", "length write", "body write",
                                    "timeout"};
    ChunkedChannel& byteChannel;
};

// Every frame a reader gets from the stream until it ends or fails, and how it ended.
template <class Reader>
std::vector<std::string> readAll(Reader& reader, std::string& end) {
    std::vector<std::string> frames;
    for (int i = 0; i < 64; ++i) {
        try {
            frames.push_back(reader.readMessage());
        } catch (const BaseException& e) {
            end = std::to_string(e.getErrorCode()) + e.getErrorMessage();
            break;
        }
        // The host reads an empty frame (or the end) as its parent's goodbye.
        if (frames.back().empty()) break;
    }
    return frames;
}

template <class Reader>
void compareChunkings(const std::string& stream, const std::vector<std::size_t>& chunks) {
    ChunkedChannel whole(stream, {});
    ChunkedChannel pieces(stream, chunks);
    Reader wholeReader(whole);
    Reader piecesReader(pieces);
    std::string wholeEnd;
    std::string piecesEnd;
    const auto wholeFrames = readAll(wholeReader, wholeEnd);
    if (readAll(piecesReader, piecesEnd) != wholeFrames || piecesEnd != wholeEnd) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    log4cplus::Logger::getRoot().setLogLevel(log4cplus::OFF_LOG_LEVEL);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // The first byte says how many of the following bytes are chunk sizes.
    const std::size_t chunkCount = std::min<std::size_t>(data[0] % 16, size - 1);
    std::vector<std::size_t> chunks(data + 1, data + 1 + chunkCount);
    const std::string stream(reinterpret_cast<const char*>(data + 1 + chunkCount),
                             size - 1 - chunkCount);

    compareChunkings<HostReader>(stream, chunks);
    compareChunkings<PluginReader>(stream, chunks);

    // The codec itself: a complete frame is the announced bytes, and writing it back gives
    // the same bytes, however the writes are cut.
    ChunkedChannel channel(stream, chunks);
    const FrameCodec::ReadResult frame = FrameCodec::readFrame(channel);
    if (frame.status == FrameCodec::ReadStatus::complete) {
        if (frame.body != stream.substr(4, frame.length)) std::abort();
        ChunkedChannel sink("", {});
        if (FrameCodec::writeFrame(sink, frame.body).status != FrameCodec::WriteStatus::sent ||
            sink.written != stream.substr(0, 4 + frame.length))
            std::abort();
    }
    return 0;
}
