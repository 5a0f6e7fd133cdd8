/*
 * Pins the exact bytes Object::json writes. An object starts with a brace and a newline, then has
 * one tab-indented key: value line per member, sorted by key. Members are joined by a comma and
 * newline, and the last one is followed by a space and newline, then a brace, space and newline;
 * nested containers indent one tab more. Strings escape quote, backslash, slash and control bytes,
 * numbers use sixteen significant digits, and non-finite numbers become null.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>

#include "jsonxx.h"

namespace {

using jsonxx::Array;
using jsonxx::Null;
using jsonxx::Object;
using jsonxx::Value;

// name becomes the gtest name of the case through the generator at the end of the suite.
struct LayoutCase {
    const char* name;
    std::function<Object()> build;
    std::string expected;
};

class WriterLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(WriterLayout, WritesTheExactBytes) {
    EXPECT_EQ(GetParam().build().json(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Jsonxx, WriterLayout,
    testing::Values(
        LayoutCase{"EmptyObject", [] { return Object(); }, "{\n} \n"},
        LayoutCase{"ErrorResponseInKeyOrder",
                   [] {
                       // Inserted as result, error_code, error_message, yet written in key order.
                       Object o;
                       o << "result"
                         << "error"
                         << "error_code" << 101 << "error_message"
                         << "Unknown request type";
                       return o;
                   },
                   "{\n"
                   "\t\"error_code\": 101,\n"
                   "\t\"error_message\": \"Unknown request type\",\n"
                   "\t\"result\": \"error\" \n"
                   "} \n"},
        LayoutCase{"NestedObject",
                   [] {
                       Object inner;
                       inner << "inner"
                             << "x"
                             << "n" << 1;
                       Object o;
                       o << "outer" << inner << "z" << true;
                       return o;
                   },
                   "{\n"
                   "\t\"outer\": {\n"
                   "\t\t\"inner\": \"x\",\n"
                   "\t\t\"n\": 1 \n"
                   "\t},\n"
                   "\t\"z\": true \n"
                   "} \n"},
        LayoutCase{"ArrayElementsOneTabDeeperThanTheirKey",
                   [] {
                       Object element;
                       element << "k"
                               << "v";
                       Array list;
                       // An empty Array is written as [ and ] on separate lines, not as [].
                       list << 1 << "a" << false << Null() << Array() << element;
                       Object o;
                       o << "list" << list;
                       return o;
                   },
                   "{\n"
                   "\t\"list\": [\n"
                   "\t\t1,\n"
                   "\t\t\"a\",\n"
                   "\t\tfalse,\n"
                   "\t\tnull,\n"
                   "\t\t[\n"
                   "\t\t],\n"
                   "\t\t{\n"
                   "\t\t\t\"k\": \"v\" \n"
                   "\t\t} \n"
                   "\t] \n"
                   "} \n"},
        LayoutCase{"EmptyContainersAsMembers",
                   [] {
                       Object o;
                       o << "a" << Array() << "o" << Object();
                       return o;
                   },
                   "{\n"
                   "\t\"a\": [\n"
                   "\t],\n"
                   "\t\"o\": {\n"
                   "\t} \n"
                   "} \n"},
        LayoutCase{
            "KeysInUnsignedByteOrder",
            [] {
                Object o;
                // Sorted by unsigned bytes: the empty key first, then Z before lower case, ab
                // before abc, and the bytes 0xc3 0xa9 last, above every ASCII byte. set supplies
                // the empty key that << skips.
                o << "\xc3\xa9" << 1 << "abc" << 2 << "ab" << 3 << "Z" << 4;
                o.set("", 5);
                return o;
            },
            "{\n\t\"\": 5,\n\t\"Z\": 4,\n\t\"ab\": 3,\n\t\"abc\": 2,\n\t\"\xc3\xa9\": 1 \n} \n"},
        LayoutCase{"EscapesInKeysAndStrings",
                   [] {
                       Object o;
                       // Slash, quote and backslash are escaped in keys and values alike, while
                       // 0x7f and bytes of 0x80 and above are copied unchanged.
                       o << "k/\"" << std::string("a/b\x01\n\x1f\b\t\f\r\"\\\x7f\x80\xff,", 16);
                       return o;
                   },
                   "{\n\t\"k\\/\\\"\": "
                   "\"a\\/b\\u0001\\n\\u001f\\b\\t\\f\\r\\\"\\\\\x7f\x80\xff,\" \n} \n"},
        LayoutCase{"ValueWithoutKindIsNull",
                   [] {
                       Object o;
                       o << "v" << Value();
                       return o;
                   },
                   "{\n\t\"v\": null \n} \n"}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST(JsonxxWriter, EveryControlByteHasItsEscape) {
    for (int byte = 0; byte < 0x20; ++byte) {
        Object o;
        o << "s" << std::string(1, static_cast<char>(byte));
        const std::string text = o.json();
        const std::string written = text.substr(9, text.size() - 9 - 6);  // between the quotes
        std::string expected;
        switch (byte) {
            case 8:
                expected = "\\b";
                break;
            case 9:
                expected = "\\t";
                break;
            case 10:
                expected = "\\n";
                break;
            case 12:
                expected = "\\f";
                break;
            case 13:
                expected = "\\r";
                break;
            default: {
                char hex[8];
                // Eight bytes hold the six characters plus the terminator.
                std::snprintf(hex, sizeof hex, "\\u%04x", byte);
                expected = hex;
            }
        }
        EXPECT_EQ(written, expected) << "byte " << byte;
    }
}

struct NumberCase {
    // A Value field lets size_t and bool go through the same case, and true stays a Boolean.
    Value value;
    const char* expected;
};

class WriterNumber : public testing::TestWithParam<NumberCase> {};

TEST_P(WriterNumber, SixteenSignificantDigitsInGeneralFormat) {
    Object o;
    o << "n" << GetParam().value;
    EXPECT_EQ(o.json(), std::string("{\n\t\"n\": ") + GetParam().expected + " \n} \n");
}

// The expectations follow general format at 16 significant digits. Exponent form starts at 1e16,
// which needs 17 digits, and below 1e-4, with a two-digit minimum exponent as in 1e-05. 0.1 rounds
// back to 0.1, 1/3 gives sixteen threes, and the sign of -0 is kept.
INSTANTIATE_TEST_SUITE_P(
    Jsonxx, WriterNumber,
    testing::Values(NumberCase{101, "101"}, NumberCase{120000, "120000"}, NumberCase{0.5, "0.5"},
                    NumberCase{1e21, "1e+21"}, NumberCase{1e-5, "1e-05"},
                    NumberCase{0.0001, "0.0001"}, NumberCase{1.234e-5, "1.234e-05"},
                    NumberCase{1e15, "1000000000000000"}, NumberCase{1e16, "1e+16"},
                    NumberCase{1.0 / 3, "0.3333333333333333"}, NumberCase{0.1, "0.1"},
                    NumberCase{12345678901234567.0, "1.234567890123457e+16"},
                    NumberCase{123456789012345.67, "123456789012345.7"}, NumberCase{-2.5, "-2.5"},
                    NumberCase{0, "0"}, NumberCase{-0.0, "-0"},
                    NumberCase{2147483647, "2147483647"}, NumberCase{std::size_t{3}, "3"},
                    NumberCase{1.5e300, "1.5e+300"}, NumberCase{true, "true"},
                    // Not produced by the parser; written as null so the text stays JSON.
                    NumberCase{std::numeric_limits<double>::infinity(), "null"},
                    NumberCase{-std::numeric_limits<double>::infinity(), "null"},
                    NumberCase{std::numeric_limits<double>::quiet_NaN(), "null"}));

}  // namespace
