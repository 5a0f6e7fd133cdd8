#include "certificatetext.h"

#include "asciicase.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(CertificateText, SerialNumberToHexWritesMostSignificantFirst) {
    const struct {
        Bytes leastSignificantFirst;
        std::string hex;
    } cases[] = {
        {{}, ""},
        {{0x01, 0x02, 0x0a}, "0a0201"},
        {{0x00}, "00"},
        {{0xff, 0x00}, "00ff"},
        {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f}, "7fffffffffffffff"},
        {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00}, "008000000000000000"},
        {{0xAB, 0xCD}, "cdab"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(certificatetext::serialNumberToHex(c.leastSignificantFirst), c.hex) << c.hex;
    }
}

TEST(CertificateText, SerialNumberToDecimalCapsAtLargestSigned64BitValue) {
    const struct {
        std::string hex;
        std::string decimal;
    } cases[] = {
        {"", "0"},
        {"00", "0"},
        {"0a", "10"},
        {"00ff", "255"},
        {"0a0201", "655873"},
        {"7fffffffffffffff", "9223372036854775807"},
        {"007fffffffffffffff", "9223372036854775807"},
        {"7ffffffffffffffe", "9223372036854775806"},
        {"8000000000000000", "9223372036854775807"},
        {"008000000000000000", "9223372036854775807"},
        {"ffffffffffffffff", "9223372036854775807"},
        {"0102030405060708090a0b0c0d0e0f10", "9223372036854775807"},
        {"0000000000000000000000000001", "1"},
        {"0fffffffffffffff", "1152921504606846975"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(certificatetext::serialNumberToDecimal(c.hex), c.decimal) << c.hex;
    }
}

// 100-nanosecond ticks of a UTC calendar time, from the count of days since 1601-01-01.
std::int64_t ticks(std::int64_t days, int hour, int minute, int second, int millisecond) {
    return ((((days * 24 + hour) * 60 + minute) * 60 + second) * 1000 + millisecond) * 10000;
}

TEST(CertificateText, FormatFileTimeWritesUtcWithoutMilliseconds) {
    // Days from 1601-01-01 to 1970-01-01, 2000-03-01 and 2031-05-06.
    const std::int64_t to1970 = 134774;
    const std::int64_t to2000March = to1970 + 11017;
    const std::int64_t to2031May6 = to1970 + 22405;
    const struct {
        std::int64_t fileTime;
        std::string text;
    } cases[] = {
        {0, "1601-01-01T00:00:00.000Z"},
        {ticks(to1970, 0, 0, 0, 0), "1970-01-01T00:00:00.000Z"},
        {116444736000000000LL, "1970-01-01T00:00:00.000Z"},
        {ticks(to1970, 23, 59, 59, 999) + 9999, "1970-01-01T23:59:59.000Z"},
        {ticks(to2000March - 1, 12, 0, 0, 0), "2000-02-29T12:00:00.000Z"},
        {ticks(to2000March, 0, 0, 1, 0), "2000-03-01T00:00:01.000Z"},
        {ticks(to2031May6, 7, 8, 9, 123), "2031-05-06T07:08:09.000Z"},
        {2650467743990000000LL, "9999-12-31T23:59:59.000Z"},
        {2650467744000000000LL, ""},
        {-1, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(certificatetext::formatFileTime(c.fileTime), c.text) << c.fileTime;
    }
}

TEST(AsciiCase, ToLowerChangesOnlyAsciiCapitals) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"", ""},
        {"ABCXYZ", "abcxyz"},
        {"aBc@[`{", "abc@[`{"},
        {"A1:B2 C3", "a1:b2 c3"},
        {"\xc3\x84Z", "\xc3\x84z"},
        {std::string("A\0B", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(asciicase::toLower(c.in), c.out) << c.in;
    }
}

TEST(CertificateText, ToHexAndBase64) {
    EXPECT_EQ(certificatetext::toHex({}), "");
    EXPECT_EQ(certificatetext::toHex({0x00, 0x0f, 0xa0, 0xff}), "000fa0ff");
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
        {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xfb\xff\xbf", "+/+/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(certificatetext::base64(Bytes(c.in.begin(), c.in.end())), c.out) << c.in;
    }
}

}  // namespace
