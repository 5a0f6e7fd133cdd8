#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "jsonxx.h"

// Cuts an answer into the messages a browser accepts from a native program: each message is
// one JSON object of at most maximumMessageLength bytes, {"id": id, "part": text, "more": b}.
// The browser side joins the "part" texts in order until a message with "more" false; the
// joined text is the answer, byte for byte. Parts are never cut inside a UTF-8 sequence.
class AnswerSplitter {
public:
    // Both browsers refuse a longer message from a native program.
    static constexpr std::size_t maximumMessageLength = 1048576;

    explicit AnswerSplitter(std::size_t messageLimit = maximumMessageLength);

    std::vector<std::string> split(const jsonxx::Value& id, const std::string& answer) const;

private:
    std::string message(const jsonxx::Value& id, const std::string& part, bool more) const;

    std::size_t messageLimit;
};
