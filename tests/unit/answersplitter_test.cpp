#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answersplitter.h"
#include "jsonxx.h"

namespace {

struct Joined {
    std::string text;
    std::size_t messages = 0;
};

// Checks every message against the limit and the envelope, and joins the parts.
Joined joinParts(const std::vector<std::string>& messages, std::size_t limit, double id) {
    Joined joined;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const std::string& message = messages[i];
        EXPECT_LE(message.size(), limit) << "message " << i;
        jsonxx::Object object;
        EXPECT_TRUE(object.parse(message)) << "message " << i;
        EXPECT_EQ(object.get<jsonxx::Number>("id"), id);
        EXPECT_EQ(object.get<jsonxx::Boolean>("more"), i + 1 < messages.size()) << "message " << i;
        joined.text += object.get<jsonxx::String>("part");
        ++joined.messages;
    }
    return joined;
}

std::string repeat(const std::string& piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

TEST(AnswerSplitter, EveryAnswerComesBackWholeInMessagesWithinTheLimit) {
    const struct {
        const char* name;
        std::string answer;
        std::size_t limit;
        std::size_t minimumMessages;
    } rows[] = {
        {"empty", "", 128, 1},
        {"short", R"({"result": "ok"})", 128, 1},
        {"plain text over several messages", repeat("abcdefghij", 100), 128, 10},
        {"quotes and slashes (escaped, twice the size)", repeat("\"/\\", 200), 128, 10},
        {"control characters (escaped, six times the size)", repeat("\x01\t\n", 100), 128, 5},
        {"two-byte UTF-8", repeat("Zo\xC3\xAB ", 100), 96, 5},
        {"four-byte UTF-8", repeat("\xF0\x9D\x84\x9E", 100), 64, 5},
        {"a signed document's answer, 5 MB",
         "{\n\t\"signed_data\": [\"" + repeat("QUJDREVGR0hJSktM", 320000) + "\"]\n}",
         AnswerSplitter::maximumMessageLength, 5},
        {"5 MB of quotes", repeat("\"", 5000000), AnswerSplitter::maximumMessageLength, 10},
    };
    for (const auto& row : rows) {
        const auto messages = AnswerSplitter(row.limit).split(7, row.answer);
        const Joined joined = joinParts(messages, row.limit, 7);
        EXPECT_EQ(joined.text, row.answer) << row.name;
        EXPECT_GE(joined.messages, row.minimumMessages) << row.name;
    }
}

TEST(AnswerSplitter, MessagesFillTheLimitWhenTheTextNeedsNoEscapes) {
    const std::string answer = repeat("x", 3 * AnswerSplitter::maximumMessageLength);
    const auto messages = AnswerSplitter().split(1, answer);
    ASSERT_EQ(messages.size(), 4u);
    for (std::size_t i = 0; i + 1 < messages.size(); ++i) {
        EXPECT_GT(messages[i].size(), AnswerSplitter::maximumMessageLength - 64);
    }
}

TEST(AnswerSplitter, AnAnswerWithoutRequestIdCarriesNull) {
    const auto messages = AnswerSplitter().split(jsonxx::Null(), "x");
    ASSERT_EQ(messages.size(), 1u);
    jsonxx::Object object;
    ASSERT_TRUE(object.parse(messages[0]));
    EXPECT_TRUE(object.has<jsonxx::Null>("id"));
}

}  // namespace
