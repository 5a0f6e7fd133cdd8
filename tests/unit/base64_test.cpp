#include "base64.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

TEST(Base64, KnownVectorsBothWays) {
    const struct {
        std::string bytes;
        const char* text;
    } rows[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xfb\xff\xbf", 3), "+/+/"},
        {std::string("\0\x01\x02", 3), "AAEC"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Base64::encode(row.bytes), row.text);
        EXPECT_EQ(Base64::decode(row.text), row.bytes) << row.text;
    }
}

TEST(Base64, LongInputHasNoLineBreaksAndRoundTrips) {
    std::mt19937 random(42);
    std::string bytes(300000, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    const std::string text = Base64::encode(bytes);
    EXPECT_EQ(text.size(), 400000u);
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(Base64::decode(text), bytes);
}

TEST(Base64, TextThatIsNotBase64DecodesToNothing) {
    for (const char* text : {"@@@@", "not base64 at all!", "Z", "%Zm9v"}) {
        EXPECT_EQ(Base64::decode(text), "") << text;
    }
}

}  // namespace
