// Conversions between UTF-16 and the character set of the user's locale.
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
    std::optional<std::string> previous;
};

TEST(TextConversion, Utf8LocaleCarriesEveryCharacter) {
    UserLocale locale("C.UTF-8");
    const std::u16string text = u"{\"name\":\"J\u00fcrgen \u00c5s \u20ac \U0001F600\"}";
    const std::string bytes =
        "{\"name\":\"J\xc3\xbcrgen \xc3\x85s \xe2\x82\xac \xf0\x9f\x98\x80\"}";
    EXPECT_EQ(toSystemCharacterSet(text), bytes);
    EXPECT_EQ(fromSystemCharacterSet(bytes), text);
    EXPECT_EQ(toSystemCharacterSet(u""), "");
    EXPECT_EQ(fromSystemCharacterSet(""), u"");
}

TEST(TextConversion, UnmappableCharactersBecomeTheSubstitute) {
    {
        UserLocale locale("C");
        EXPECT_EQ(toSystemCharacterSet(u"a\u00e9b\u20acc"), "a?b?c");
        EXPECT_EQ(fromSystemCharacterSet("a\xe9z"), u"a\ufffdz");
    }
    UserLocale locale("C.UTF-8");
    // A lone surrogate has no mapping anywhere.
    EXPECT_EQ(toSystemCharacterSet(std::u16string(u"x") + char16_t(0xd800) + u"y"), "x?y");
    // Bytes that are not UTF-8.
    EXPECT_EQ(fromSystemCharacterSet("a\xff\xfe"
                                     "b"),
              u"a\ufffd\ufffdb");
    EXPECT_EQ(fromSystemCharacterSet("end\xc3"), u"end\ufffd");
}

TEST(TextConversion, LongTextsConvertWhole) {
    UserLocale locale("C.UTF-8");
    const std::u16string text(100000, u'\u00e9');
    const std::string bytes = toSystemCharacterSet(text);
    EXPECT_EQ(bytes.size(), 200000u);
    EXPECT_EQ(fromSystemCharacterSet(bytes), text);
}

}  // namespace
