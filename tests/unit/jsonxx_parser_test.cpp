/*
 * Checks Object::parse on text and on streams: every value kind, the leniencies it accepts, string
 * escapes, number reading with clamping, inputs that must fail, what the object holds afterwards,
 * the nesting limit and very large input. Most cases are parameterised tables. Leniency cases
 * parse both the text and a plain equivalent and compare what json() writes, so they do not depend
 * on the writer's layout.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "jsonxx.h"

namespace {

using jsonxx::Array;
using jsonxx::Number;
using jsonxx::Object;
using jsonxx::String;

// Uses EXPECT rather than ASSERT because gtest's fatal assertions only work in functions returning
// void; after a failed parse it still returns whatever the object then writes.
std::string reparsed(const std::string& text) {
    Object o;
    EXPECT_TRUE(o.parse(text)) << text;
    return o.json();
}

TEST(JsonxxParser, ReadsEveryKindAndWritesItBack) {
    const std::string text =
        R"({"s":"x","n":-2.5,"t":true,"f":false,"z":null,"a":[1,[],{}],"o":{"k":"v"}})";
    // Members come back sorted by key, one per line with tab indents. Each member but the last
    // ends in a comma, and the last member of a container and its closing bracket are followed by
    // a space.
    EXPECT_EQ(reparsed(text),
              "{\n"
              "\t\"a\": [\n\t\t1,\n\t\t[\n\t\t],\n\t\t{\n\t\t} \n\t],\n"
              "\t\"f\": false,\n"
              "\t\"n\": -2.5,\n"
              "\t\"o\": {\n\t\t\"k\": \"v\" \n\t},\n"
              "\t\"s\": \"x\",\n"
              "\t\"t\": true,\n"
              "\t\"z\": null \n"
              "} \n");
}

struct LenientCase {
    std::string text;
    std::string sameAs;  // a plain form that reads to the same object
};

class ParserLeniency : public testing::TestWithParam<LenientCase> {};

TEST_P(ParserLeniency, ReadsLikeThePlainForm) {
    EXPECT_EQ(reparsed(GetParam().text), reparsed(GetParam().sameAs));
}

// An empty slot between commas reads as null, but an empty value just before the closing brace
// drops the member. A repeated key keeps its last value even when the kind differs, and text after
// the closing brace is ignored.
INSTANTIATE_TEST_SUITE_P(
    Jsonxx, ParserLeniency,
    testing::Values(
        LenientCase{R"({"a":1,})", R"({"a":1})"}, LenientCase{R"({"a":[1,]})", R"({"a":[1]})"},
        LenientCase{R"({"a":[1,,2]})", R"({"a":[1,null,2]})"},
        LenientCase{R"({"a":[,]})", R"({"a":[null]})"},
        LenientCase{R"({"a":,"b":1})", R"({"a":null,"b":1})"}, LenientCase{R"({"a":})", "{}"},
        LenientCase{R"({"a":1,"b":})", R"({"a":1})"},
        // An unreadable member value is dropped and "}" is expected where reading stopped.
        LenientCase{R"({"a":{"b" }})", "{}"}, LenientCase{R"({"a":[1,2})", "{}"},
        LenientCase{R"({'type':'version'})", R"({"type":"version"})"},
        LenientCase{"// a comment line\n{\"type\":\"version\"}", R"({"type":"version"})"},
        LenientCase{"{ // c1\r\n\"a\" // c2\n : // c3\n 1 // c4\n }// c5", R"({"a":1})"},
        LenientCase{" \t\n\v\f\r{ \t\n\v\f\r\"a\" : 1 \v}", R"({"a":1})"},
        LenientCase{R"({"type":"version"} trailing [garbage {)", R"({"type":"version"})"},
        LenientCase{R"({"k":1,"k":2})", R"({"k":2})"},
        LenientCase{R"({"k":{"a":1},"k":"x"})", R"({"k":"x"})"},
        LenientCase{R"({"":1})", R"({"":1})"}, LenientCase{"{}", "{}"},
        LenientCase{R"({"a":true,"b":false,"c":null})", R"({"c":null,"b":false,"a":true})"}));

struct StringCase {
    std::string text;  // the body of the member "s" in double quotes, or a whole object
    std::string bytes;
};

class ParserString : public testing::TestWithParam<StringCase> {};

TEST_P(ParserString, AppendsTheEscapedBytes) {
    const std::string& text = GetParam().text;
    Object o;
    // A text starting with a brace is used whole, which is how single-quoted strings are reached;
    // any other text becomes the value of member s.
    ASSERT_TRUE(o.parse(text[0] == '{' ? text : "{\"s\":\"" + text + "\"}")) << text;
    ASSERT_TRUE(o.has<String>("s"));
    EXPECT_EQ(o.get<String>("s"), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Jsonxx, ParserString,
    testing::Values(StringCase{R"(\u0041)", "A"}, StringCase{R"(\u00e9)", "\xe9"},
                    StringCase{R"(\u00E9x)", "\xe9x"},
                    StringCase{R"(\u20ac)", "\xac"},  // low eight bits
                    StringCase{R"(\u41zz!)", "A!"}, StringCase{R"(\uzzzz!)", "!"},
                    StringCase{R"(\u0x41)", std::string(1, '\0')}, StringCase{R"(\q)", R"(\q)"},
                    StringCase{R"(\')", R"(\')"}, StringCase{R"({"s":'it\'s'})", "it's"},
                    StringCase{R"({"s":'say \"x\"'})", R"(say \"x\")"},
                    StringCase{R"(\"\\\/\b\f\n\r\t)", "\"\\/\b\f\n\r\t"},
                    StringCase{"raw\nline\tand\x01" + std::string(1, '\0') + "\x80\xff",
                               "raw\nline\tand\x01" + std::string(1, '\0') + "\x80\xff"},
                    StringCase{"// not a comment", "// not a comment"}, StringCase{"", ""}));

struct NumberCase {
    std::string text;
    Number value;
};

class ParserNumber : public testing::TestWithParam<NumberCase> {};

TEST_P(ParserNumber, ReadsTheLongestDecimalPrefix) {
    Object o;
    ASSERT_TRUE(o.parse("{\"n\":" + GetParam().text + "}")) << GetParam().text;
    ASSERT_TRUE(o.has<Number>("n")) << GetParam().text;
    EXPECT_EQ(o.get<Number>("n"), GetParam().value) << GetParam().text;
}

constexpr Number kMax = std::numeric_limits<Number>::max();

// The whole value decides, not a part of it: 0.000001e400 is 1e394 and clamps to the maximum,
// while 1 followed by 400 zeros and e-800 is 1e-400 and reads as zero.
INSTANTIATE_TEST_SUITE_P(
    Jsonxx, ParserNumber,
    testing::Values(NumberCase{"101", 101}, NumberCase{"-2.5", -2.5}, NumberCase{"+3", 3},
                    NumberCase{"1e3", 1000}, NumberCase{"1E+3", 1000}, NumberCase{"25e-3", 0.025},
                    NumberCase{".5", 0.5}, NumberCase{"1.", 1}, NumberCase{"007", 7},
                    NumberCase{" 120000 ", 120000}, NumberCase{"1e21", 1e21},
                    NumberCase{"12345678901234567890", 12345678901234567890.0},
                    NumberCase{"4e-320", 4e-320},
                    // Beyond a double: clamped to the largest finite one, or zero.
                    NumberCase{"1e999", kMax}, NumberCase{"-1e999", -kMax},
                    NumberCase{"1" + std::string(400, '0'), kMax},
                    NumberCase{"1e99999999999999999999999", kMax}, NumberCase{"1e-999", 0},
                    NumberCase{"0." + std::string(400, '0') + "1", 0},
                    NumberCase{"1" + std::string(400, '0') + "e-800", 0},
                    NumberCase{"0.000001e400", kMax}));

// -1e-999 underflows to zero; only signbit can tell -0 from 0, because EXPECT_EQ treats the two as
// equal.
TEST(JsonxxParser, NumbersBeyondRangeKeepTheirSign) {
    Object o;
    ASSERT_TRUE(o.parse(R"({"n":-1e-999})"));
    EXPECT_TRUE(std::signbit(o.get<Number>("n")));
}

class ParserFailure : public testing::TestWithParam<std::string> {};

TEST_P(ParserFailure, IsNotAnObject) {
    Object o;
    EXPECT_FALSE(o.parse(GetParam())) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(
    Jsonxx, ParserFailure,
    testing::Values("", "   ", "// only a comment", "[]", R"("text")", "1", "{", "}", R"({"a" 1})",
                    R"({a:1})", R"({1:1})", R"({"a":1)", R"({"a":1 "b":2})", R"({"a":1;})", "{,}",
                    R"({"a":"abc})", R"({"a":'abc})", R"({"a":"x\)", R"({"a\":1})",
                    R"({"a":"\u41"})", R"({"a":{"b":"x}})", R"({"a":["x]})", R"({"a":tru})",
                    R"({"a":True})", R"({"a":NULL})", R"({"a":inf})", R"({"a":-inf})",
                    R"({"a":nan})", R"({"a":Infinity})", R"({"a":0x10})", R"({"a":1e})",
                    R"({"a":-})", R"({"a":.})", R"({"a":[1 2]})", "/ {}", "/* c */ {}"));

// A false return does not empty the object: members read before the error, here a, remain.
TEST(JsonxxParser, KeepsTheMembersReadBeforeAFailure) {
    Object o;
    EXPECT_FALSE(o.parse(R"({"a":1,"b":2 "c":3})"));
    EXPECT_TRUE(o.has<Number>("a"));
}

// A key left pending by << is discarded along with the old members.
TEST(JsonxxParser, ParseEmptiesTheObjectFirst) {
    Object o;
    o << "old" << 1 << "pending";
    ASSERT_TRUE(o.parse(R"({"new":2})"));
    EXPECT_EQ(o.size(), 1u);
    EXPECT_FALSE(o.has<Number>("old"));
    o << "k" << 3;  // no key was left pending
    EXPECT_TRUE(o.has<Number>("k"));
}

// The stream form skips the leading comment and ignores the text after the closing brace.
TEST(JsonxxParser, ReadsFromAStream) {
    std::istringstream in("// request\n{'type':'version','verbose':1} rest");
    Object o;
    ASSERT_TRUE(o.parse(in));
    EXPECT_EQ(o.get<String>("type"), "version");
    EXPECT_EQ(o.get<Number>("verbose"), 1);
}

// Builds {"a": followed by depth openers and depth closers, then }; for example, depth 2 with [
// and ] gives {"a":[[]]}.
std::string nested(std::size_t depth, char open, char close) {
    return "{\"a\":" + std::string(depth, open) + std::string(depth, close) + "}";
}

// The limit is 512 levels. 511 arrays under the top object make 512 levels and pass, while 512
// arrays make 513 and fail. The object chain opens 512 objects in the passing case and 513 in the
// failing one.
TEST(JsonxxParser, BoundsTheNesting) {
    Object o;
    // The top-level object counts as one level; 512 levels are read.
    EXPECT_TRUE(o.parse(nested(511, '[', ']')));
    EXPECT_FALSE(o.parse(nested(512, '[', ']')));
    std::string objects = "{";
    for (int i = 1; i < 512; ++i) objects += "\"a\":{";
    EXPECT_TRUE(o.parse(objects + std::string(512, '}')));
    EXPECT_FALSE(o.parse(objects + "\"a\":{" + std::string(513, '}')));
    // Far deeper text fails cleanly instead of exhausting the stack.
    EXPECT_FALSE(o.parse(nested(1000000, '[', ']')));
    EXPECT_FALSE(o.parse(std::string(1000000, '{')));
}

TEST(JsonxxParser, ReadsLargeTextsWhole) {
    const std::string big(8 * 1024 * 1024, 'x');
    std::string text = "{\"doc\":\"" + big + "\",\"list\":[";
    // The list ends with a trailing comma before ], which the parser accepts, so it holds exactly
    // 100000 elements.
    for (int i = 0; i < 100000; ++i) text += "1,";
    text += "]}";
    Object o;
    ASSERT_TRUE(o.parse(text));
    EXPECT_EQ(o.get<String>("doc").size(), big.size());
    EXPECT_EQ(o.get<Array>("list").size(), 100000u);
}

}  // namespace
