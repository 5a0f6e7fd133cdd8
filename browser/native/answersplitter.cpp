#include "answersplitter.h"

#include <algorithm>
#include <stdexcept>

namespace {

bool continuesUtf8Sequence(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The longest prefix of text no longer than length that ends between two UTF-8 sequences.
std::size_t sequenceBoundary(const std::string& text, std::size_t start, std::size_t length) {
    std::size_t end = start + length;
    if (end >= text.size()) return text.size() - start;
    while (end > start && continuesUtf8Sequence(text[end])) --end;
    return end - start;
}

}  // namespace

AnswerSplitter::AnswerSplitter(std::size_t messageLimit) : messageLimit(messageLimit) {}

std::string AnswerSplitter::message(const jsonxx::Value& id, const std::string& part,
                                    bool more) const {
    jsonxx::Object object;
    object.set("id", id);
    object.set("part", part);
    object.set("more", more);
    return object.json();
}

std::vector<std::string> AnswerSplitter::split(const jsonxx::Value& id,
                                               const std::string& answer) const {
    const std::size_t envelope = message(id, std::string(), true).size();
    if (envelope >= messageLimit) throw std::length_error("message limit below the envelope");
    std::vector<std::string> messages;
    std::size_t start = 0;
    do {
        // Text that needs no escape fills the message at the first try; escaped text is cut
        // down in proportion to how much its escapes grew it, until it fits.
        const std::size_t room = messageLimit - envelope;
        std::size_t length = sequenceBoundary(answer, start, room);
        for (;;) {
            const bool more = start + length < answer.size();
            std::string text = message(id, answer.substr(start, length), more);
            if (text.size() <= messageLimit) {
                messages.push_back(std::move(text));
                break;
            }
            const std::size_t written = text.size() - envelope;
            length = sequenceBoundary(answer, start, std::min(length - 1, length * room / written));
            if (length == 0) throw std::length_error("one character exceeds the message limit");
        }
        start += length;
    } while (start < answer.size());
    return messages;
}
