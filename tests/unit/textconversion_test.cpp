// Conversions between UTF-16 and the system's narrow character set: UTF-8 on Linux, whatever
// the user's locale.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "textconversion.h"

namespace {

using textconversion::fromSystemCharacterSet;
using textconversion::toSystemCharacterSet;

// Sets LC_ALL for one test and puts the old value back.
class UserLocale {
public:
    // The old value is stored only when LC_ALL is set, so the destructor knows whether to restore
    // it or remove it.
    explicit UserLocale(const char* name) {
        if (const char* old = std::getenv("LC_ALL")) previous = old;
        setenv("LC_ALL", name, 1);
    }
    ~UserLocale() {
        if (previous) {
            setenv("LC_ALL", previous->c_str(), 1);
        } else {
            unsetenv("LC_ALL");
        }
    }

private:
    // Empty when LC_ALL was unset.
    std::optional<std::string> previous;
};

TEST(TextConversion, EveryLocaleCarriesEveryCharacter) {
    // The text holds 2-byte and 3-byte UTF-8 characters and one character outside the BMP, which
    // is a surrogate pair in UTF-16 and 4 bytes in UTF-8.
    const std::u16string text = u"{\"name\":\"J\u00fcrgen \u00c5s \u20ac \U0001F600\"}";
    const std::string bytes =
        "{\"name\":\"J\xc3\xbcrgen \xc3\x85s \xe2\x82\xac \xf0\x9f\x98\x80\"}";
    // The same bytes are expected under every locale, including C and ISO-8859-1, because the
    // narrow side is always UTF-8.
    for (const char* name : {"C.UTF-8", "C", "POSIX", "en_US.ISO-8859-1", ""}) {
        UserLocale locale(name);
        EXPECT_EQ(toSystemCharacterSet(text), bytes) << name;
        EXPECT_EQ(fromSystemCharacterSet(bytes), text) << name;
        EXPECT_EQ(toSystemCharacterSet(u""), "") << name;
        EXPECT_EQ(fromSystemCharacterSet(""), u"") << name;
    }
}

TEST(TextConversion, InvalidInputBecomesTheSubstitutes) {
    // The first code units of the high and low surrogate ranges.
    const char16_t high = 0xd800;
    const char16_t low = 0xdc00;
    const struct {
        std::u16string text;
        std::string bytes;
    } toNarrow[] = {
        // A lone surrogate has no mapping anywhere.
        {std::u16string(u"x") + high + u"y", "x?y"},
        {std::u16string(u"x") + low + u"y", "x?y"},
        {std::u16string(u"x") + high, "x?"},
        {std::u16string(u"x") + low + high + u"\u00e9", "x??\xc3\xa9"},
    };
    // Each unpaired surrogate becomes one '?' and the text around it is kept; a low surrogate
    // followed by a high one is no pair, so both become '?'.
    for (const auto& row : toNarrow) EXPECT_EQ(toSystemCharacterSet(row.text), row.bytes);
    const struct {
        std::string bytes;
        std::u16string text;
    } toWide[] = {
        // Bytes that are not UTF-8: one substitute each.
        {"a\xff\xfe"
         "b",
         u"a\ufffd\ufffdb"},
        {"end\xc3", u"end\ufffd"},
        {"a\xe9z", u"a\ufffdz"},
        // Overlong forms, encoded surrogates and code points beyond U+10FFFF.
        {"<\xc0\xaf>", u"<\ufffd\ufffd>"},
        {"<\xed\xa0\x80>", u"<\ufffd\ufffd\ufffd>"},
        {"<\xf4\x90\x80\x80>", u"<\ufffd\ufffd\ufffd\ufffd>"},
        {"<\xf8\x88\x80\x80\x80>", u"<\ufffd\ufffd\ufffd\ufffd\ufffd>"},
    };
    // Each byte of a sequence that is not valid UTF-8 becomes its own U+FFFD: one for a lone or
    // truncated byte, two for the overlong "\xc0\xaf", three for an encoded surrogate, four beyond
    // U+10FFFF, and five for the 5-byte form.
    for (const auto& row : toWide)
        EXPECT_EQ(fromSystemCharacterSet(row.bytes), row.text) << row.bytes;
}

TEST(TextConversion, LongTextsConvertWhole) {
    UserLocale locale("C.UTF-8");
    // 100000 copies of U+00E9, 2 bytes each in UTF-8, so exactly 200000 bytes show that nothing
    // was cut off.
    const std::u16string text(100000, u'\u00e9');
    const std::string bytes = toSystemCharacterSet(text);
    EXPECT_EQ(bytes.size(), 200000u);
    EXPECT_EQ(fromSystemCharacterSet(bytes), text);
}

}  // namespace
