// The secure buffer keeps a secret in one place and leaves zeros wherever it was.
#include "securebuffer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// True when every byte of the buffer's block, beyond its size, is zero.
bool zeroBeyondSize(const SecureBuffer& buffer) {
    for (std::size_t i = buffer.size(); i <= buffer.capacity(); ++i) {
        if (buffer.data()[i] != '\0') return false;
    }
    return true;
}

TEST(SecureBufferTest, HoldsBytesUpToItsCapacityAndNeverPartOfATooLongText) {
    SecureBuffer buffer(8);
    EXPECT_TRUE(buffer.append("12345", 5));
    EXPECT_FALSE(buffer.append("6789", 4));  // one byte too many: nothing is taken
    EXPECT_EQ(std::string(buffer.c_str()), "12345");
    EXPECT_TRUE(buffer.append("678", 3));
    EXPECT_FALSE(buffer.append('9'));
    EXPECT_EQ(std::string(buffer.c_str(), buffer.size()), "12345678");
    EXPECT_FALSE(buffer.resize(9));
}

TEST(SecureBufferTest, BytesThatLeaveAreWiped) {
    SecureBuffer buffer(64);
    const std::string secret = "line one\nsecret pin\n";
    ASSERT_TRUE(buffer.append(secret.data(), secret.size()));

    buffer.eraseFront(9);  // the first line is taken
    EXPECT_EQ(std::string(buffer.c_str()), "secret pin\n");
    EXPECT_TRUE(zeroBeyondSize(buffer));

    ASSERT_TRUE(buffer.resize(6));
    EXPECT_EQ(std::string(buffer.c_str()), "secret");
    EXPECT_TRUE(zeroBeyondSize(buffer));

    buffer.clear();
    EXPECT_TRUE(buffer.empty());
    EXPECT_TRUE(zeroBeyondSize(buffer));

    ASSERT_TRUE(buffer.resize(4));  // grown bytes are zeros, not what was there before
    EXPECT_EQ(std::string(buffer.data(), 4), std::string(4, '\0'));
}

}  // namespace
