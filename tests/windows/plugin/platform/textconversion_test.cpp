// Conversions between the page's UTF-16 and the ANSI code page (1252 here: the test runs in a
// US English setting).
#include <gtest/gtest.h>
#include <windows.h>

#include "textconversion.h"

namespace {

TEST(TextConversion, PageTextAndAnsiBytesConvertBothWays) {
    ASSERT_EQ(GetACP(), 1252u);
    const struct {
        std::u16string page;
        std::string ansi;
    } rows[] = {
        {u"", ""},
        {u"{\"type\":\"version\"}", "{\"type\":\"version\"}"},
        {u"J\u00fcrgen \u00c9l\u00e9onore", "J\xfcrgen \xc9l\xe9onore"},
        {u"\u20ac 5", "\x80 5"},
        {std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(textconversion::toSystemCharacterSet(row.page), row.ansi);
        EXPECT_EQ(textconversion::fromSystemCharacterSet(row.ansi), row.page);
    }
}

// A character the code page lacks reaches the host as the code page's substitute.
TEST(TextConversion, CharactersOutsideTheCodePageBecomeTheSubstitute) {
    ASSERT_EQ(GetACP(), 1252u);
    EXPECT_EQ(textconversion::toSystemCharacterSet(u"\u6f22\u5b57 x"), "?? x");
    EXPECT_EQ(textconversion::toSystemCharacterSet(u"\xd800"), "?");
}

}  // namespace
