// The site allow-list: pattern conversion and matching against URLs, read from a real file.
#include <gtest/gtest.h>

#include "allowedsites.h"
#include "tempdir.h"

namespace {

std::u16string utf16(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

class AllowList {
public:
    explicit AllowList(const std::string& content) {
        writeFile(folder.file(AllowedSites::fileName), content);
    }
    AllowedSites read() const { return AllowedSites(folder.file(AllowedSites::fileName)); }

private:
    TempDir folder{"tarn-allow"};
};

bool allowed(const std::string& fileContent, const std::string& url) {
    return AllowList(fileContent).read().isSiteAllowed(utf16(url));
}

std::string listOf(const std::string& pattern) {
    return R"({"allowed_sites": [")" + pattern + R"("]})";
}

TEST(ReplaceAll, ReplacesEveryOccurrenceWithoutSearchingInsertedText) {
    const struct {
        const char* text;
        const char* from;
        const char* to;
        const char* expected;
    } rows[] = {
        {"a.b.c", ".", "\\.", "a\\.b\\.c"},
        {"aaa", "a", "aa", "aaaaaa"},
        {"xyz", "", "-", "xyz"},
        {"", "a", "b", ""},
        {"abab", "ab", "", ""},
    };
    for (const auto& row : rows) {
        std::string text = row.text;
        replaceAll(text, row.from, row.to);
        EXPECT_EQ(text, row.expected) << row.text;
    }
}

TEST(ToRegexPattern, EscapesSlashesAndDotsAndWidensStars) {
    const struct {
        const char* pattern;
        const char* expected;
    } rows[] = {
        {"https://example.com/", "https:\\/\\/example\\.com\\/"},
        {"https://example.com/*", "https:\\/\\/example\\.com\\/.*"},
        // Before the path a "*" stays within the authority.
        {"https://*.example.com/*", "https:\\/\\/[^/?#@\\\\]*\\.example\\.com\\/.*"},
        {"*://example.com/a.b", "[^/?#@\\\\]*:\\/\\/example\\.com\\/a\\.b"},
        {"https://example.com:*", "https:\\/\\/example\\.com:[^/?#@\\\\]*"},
        {"https://examples?.com/", "https:\\/\\/examples?\\.com\\/"},
        {"", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(toRegexPattern(row.pattern), row.expected) << row.pattern;
}

TEST(AllowedSites, PatternsMatchWholeUrls) {
    const struct {
        const char* pattern;
        const char* url;
        bool allowed;
    } rows[] = {
        // Without "*" a pattern is exactly one URL.
        {"https://example.com/", "https://example.com/", true},
        {"https://example.com/", "https://example.com/a", false},
        {"https://example.com/", "https://example.com/?q", false},
        {"https://example.com/", "https://example.com/#f", false},
        {"https://example.com/", "https://example.com//", false},
        {"https://example.com/", "https://example.com", false},
        {"https://example.com/", "xhttps://example.com/", false},
        {"https://example.com/", "https://examplexcom/", false},
        // Letter case matters.
        {"https://example.com/", "https://Example.com/", false},
        {"https://example.com/", "HTTPS://example.com/", false},
        // In the path a "*" matches anything.
        {"https://example.com/*", "https://example.com/", true},
        {"https://example.com/*", "https://example.com/a/b.c?d=e/f#g", true},
        {"https://example.com/app/*", "https://example.com/other/", false},
        // Every subdomain and every path of a domain...
        {"https://*.example.com/*", "https://a.example.com/", true},
        {"https://*.example.com/*", "https://a.b-c.example.com/x/y?z=1#w", true},
        {"https://*.example.com/*", "https://.example.com/", true},
        {"https://*.example.com/*", "https://example.com/", false},
        {"https://*.example.com/*", "http://a.example.com/", false},
        // ...but a "*" before the path never runs past the end of the host.
        {"https://*.example.com/*", "https://evil.test/.example.com/", false},
        {"https://*.example.com/*", "https://evil.test/?x.example.com/", false},
        {"https://*.example.com/*", "https://evil.test?x.example.com/", false},
        {"https://*.example.com/*", "https://evil.test#.example.com/", false},
        {"https://*.example.com/*", "https://evil.test\\.example.com/", false},
        {"https://*.example.com/*", "https://evil.test/x/.example.com/y", false},
        // User information before the host is refused, whatever the pattern.
        {"https://*.example.com/*", "https://a@b.example.com/", false},
        {"https://*.example.com/*", "https://a.example.com@evil.test/", false},
        {"https://*.example.com/*", "https://x:y@a.example.com/", false},
        {"https://a@b/", "https://a@b/", false},
        {"https://*/*", "https://a@b/", false},
        // An "@" after the host is not user information.
        {"https://example.com/*", "https://example.com/a@b", true},
        {"https://example.com/*", "https://example.com/?mail=a@b", true},
        // Stars in the scheme and the port.
        {"*://example.com/*", "https://example.com/x", true},
        {"*://example.com/*", "http://example.com/", true},
        {"*://example.com/*", "https://evil.test/x://example.com/", false},
        {"https://example.com:*/*", "https://example.com:8443/x", true},
        {"https://example.com:*/*", "https://example.com:8443@evil.test/", false},
        // A pattern without a path keeps its "*" within the host.
        {"https://*.example.com", "https://a.example.com", true},
        {"https://*.example.com", "https://a.example.com/", false},
        // Other characters keep their meaning in the expression.
        {"https://examples?.com/", "https://example.com/", true},
        {"https://examples?.com/", "https://examples.com/", true},
        // Outside ASCII: the pattern's UTF-8 bytes are widened one by one and never match.
        {"https://ex\xc3\xa4mple.com/", "https://ex\xc3\xa4mple.com/", false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(allowed(listOf(row.pattern), row.url), row.allowed)
            << row.pattern << "  " << row.url;
    }
}

TEST(AllowedSites, NonAsciiPatternNeverMatchesTheUrlThatSpellsIt) {
    const AllowedSites sites = AllowList(listOf("https://ex\xc3\xa4mple.com/")).read();
    EXPECT_FALSE(sites.isSiteAllowed(u"https://ex\u00e4mple.com/"));
}

TEST(AllowedSites, FirstMatchingPatternDecidesInFileOrder) {
    const AllowedSites sites =
        AllowList(
            R"({"allowed_sites": ["https://a.test/", "https://(", "https://b.test/*"], "other": 1})")
            .read();
    ASSERT_EQ(sites.getPatterns().size(), 3u);
    EXPECT_TRUE(sites.isSiteAllowed(u"https://a.test/"));
    // A pattern that is not a valid expression matches nothing and stops nothing.
    EXPECT_TRUE(sites.isSiteAllowed(u"https://b.test/x"));
    EXPECT_FALSE(sites.isSiteAllowed(u"https://("));
    EXPECT_FALSE(sites.isSiteAllowed(u"https://c.test/"));
}

TEST(AllowedSites, ElementsThatAreNotStringsAreSkipped) {
    const AllowedSites sites =
        AllowList(
            R"({"allowed_sites": [1, null, true, {"a": "https://x.test/"}, ["https://y.test/"], "https://z.test/"]})")
            .read();
    ASSERT_EQ(sites.getPatterns().size(), 1u);
    EXPECT_TRUE(sites.isSiteAllowed(u"https://z.test/"));
    EXPECT_FALSE(sites.isSiteAllowed(u"https://x.test/"));
    EXPECT_FALSE(sites.isSiteAllowed(u"https://y.test/"));
}

// Files that yield an empty list refuse every URL.
TEST(AllowedSites, UnusableFilesRefuseEverything) {
    const char* contents[] = {
        "",
        "   ",
        R"({"allowed_sites": []})",
        R"({"sites": ["https://example.com/"]})",
        R"({"allowed_sites": "https://example.com/"})",
        R"(["https://example.com/"])",
        R"("https://example.com/")",
        "null",
        // Strict JSON only.
        "\xef\xbb\xbf{\"allowed_sites\": [\"https://example.com/\"]}",
        R"({"allowed_sites": ["https://example.com/",]})",
        "{\"allowed_sites\": [\"https://example.com/\"]} // comment",
        R"({"allowed_sites": ["https://example.com/"]} {})",
        R"({'allowed_sites': ['https://example.com/']})",
        R"({"allowed_sites": ["https://example.com/")",
    };
    for (const char* content : contents) {
        const AllowedSites sites = AllowList(content).read();
        EXPECT_TRUE(sites.getPatterns().empty()) << content;
        EXPECT_FALSE(sites.isSiteAllowed(u"https://example.com/")) << content;
    }
}

TEST(AllowedSites, MissingFileRefusesEverything) {
    TempDir folder("tarn-allow");
    const AllowedSites sites(folder.file(AllowedSites::fileName));
    EXPECT_TRUE(sites.getPatterns().empty());
    EXPECT_FALSE(sites.isSiteAllowed(u"https://example.com/"));
}

TEST(AllowedSites, NullUrlIsRefused) {
    const AllowedSites sites = AllowList(listOf("*")).read();
    EXPECT_FALSE(sites.isSiteAllowed(static_cast<const char16_t*>(nullptr)));
    EXPECT_TRUE(sites.isSiteAllowed(u"anything-without-a-path"));
}

TEST(AllowedSites, FileIsReadOnce) {
    AllowList list(listOf("https://example.com/"));
    const AllowedSites sites = list.read();
    AllowList other(listOf("https://other.test/"));
    EXPECT_TRUE(sites.isSiteAllowed(u"https://example.com/"));
    EXPECT_FALSE(sites.isSiteAllowed(u"https://other.test/"));
}

}  // namespace
