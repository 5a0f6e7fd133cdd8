// The site allow-list: reading the file, and matching its patterns against URLs.
#include <pthread.h>

#include <gtest/gtest.h>

#include <functional>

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

// Runs work on a thread with a stack of 256 KiB and waits for it.
void SmallStackThread(const std::function<void()>& work) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t thread;
    auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)),
              0);
    pthread_attr_destroy(&attributes);
    pthread_join(thread, nullptr);
}

bool allowed(const std::string& fileContent, const std::string& url) {
    return AllowList(fileContent).read().isSiteAllowed(utf16(url));
}

std::string listOf(const std::string& pattern) {
    return R"({"allowed_sites": [")" + pattern + R"("]})";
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
        // A "*" inside the host never runs into the port: what follows it ends the host.
        {"https://*.example.com/*", "https://evil.test:1.example.com/", false},
        {"https://*.example.com", "https://evil.test:443.example.com/x", false},
        {"*://example.com/*", "https:x://example.com/", false},
        {"https://*:8443/*", "https://example.com:8443/x", true},
        {"https://*:8443/*", "https://example.com:1:8443/x", false},
        // A pattern without a path keeps its "*" within the host, and matches every path.
        {"https://*.example.com", "https://a.example.com", true},
        {"https://*.example.com", "https://a.example.com/", true},
        {"https://*.example.com", "https://a.example.com/x/y?z#w", true},
        {"https://*.example.com", "https://a.example.com?z", true},
        {"https://*.example.com", "https://evil.test/.example.com/", false},
        {"https://*.example.com", "https://a.example.com.evil.test/", false},
        {"https://*.example.com", "https://a.example.com:8443/", false},
        {"https://example.com", "https://example.com.evil.test/", false},
        {"https://example.com", "https://example.com@evil.test/", false},
        // Catch-alls.
        {"https://*", "https://example.com/", true},
        {"https://*", "https://a.b.example.com:8443/x?y#z", true},
        {"https://*", "http://example.com/", false},
        {"*", "https://example.com/", true},
        {"*", "http://localhost:8080/x", true},
        {"*", "https://a@example.com/", false},
        {"https://example.com*", "https://example.com/", true},
        {"https://example.com*", "https://example.com:8443/x", true},
        // A port of ":*" also matches an address without one.
        {"http://localhost:*/*", "http://localhost/", true},
        {"http://localhost:*/*", "http://localhost:8080/app", true},
        {"http://localhost:*/*", "http://localhostx/", false},
        {"http://localhost:*/*", "http://localhost.evil.test/", false},
        {"http://localhost:*", "http://localhost", true},
        {"http://localhost:*", "http://localhost/x", true},
        {"http://localhost:*", "http://localhost:1/x", true},
        // Every character but "*" stands for itself.
        {"https://examples?.com/", "https://example.com/", false},
        {"https://examples?.com/", "https://examples.com/", false},
        {"https://examples?.com/", "https://examples?.com/", true},
        {"https://example.com/?*", "https://example.com.evil.com/", false},
        {"https://example.com/?*", "https://example.com/?q=1", true},
        {"https://example.com/?*", "https://example.com/", false},
        {"https://a.com/x|https://*", "https://evil.test/", false},
        {"https://a.com/x|https://*", "https://a.com/x|https://b", true},
        {"https://(a|b).com/", "https://a.com/", false},
        {"https://a.com/[xy]", "https://a.com/x", false},
        {"https://a.com/x+", "https://a.com/xx", false},
        {"https://a.com/x+", "https://a.com/x+", true},
        {"https://a.com/\\\\d", "https://a.com/\\d", true},
        {"https://a.com/\\\\d", "https://a.com/1", false},
        {"https://a.com/.", "https://a.com/x", false},
        {"^https://a.com/$", "https://a.com/", false},
        {"https://*+.example.com/", "https://www.example.com/", false},
        {"https://*+.example.com/", "https://www+.example.com/", true},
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
    ASSERT_EQ(sites.size(), 3u);
    EXPECT_TRUE(sites.isSiteAllowed(u"https://a.test/"));
    // A pattern that matches nothing here stops nothing.
    EXPECT_TRUE(sites.isSiteAllowed(u"https://b.test/x"));
    EXPECT_TRUE(sites.isSiteAllowed(u"https://("));
    EXPECT_FALSE(sites.isSiteAllowed(u"https://(x"));
    EXPECT_FALSE(sites.isSiteAllowed(u"https://c.test/"));
}

TEST(AllowedSites, ElementsThatAreNotStringsAreSkipped) {
    const AllowedSites sites =
        AllowList(
            R"({"allowed_sites": [1, null, true, {"a": "https://x.test/"}, ["https://y.test/"], "https://z.test/"]})")
            .read();
    ASSERT_EQ(sites.size(), 1u);
    EXPECT_TRUE(sites.isSiteAllowed(u"https://z.test/"));
    EXPECT_FALSE(sites.isSiteAllowed(u"https://x.test/"));
    EXPECT_FALSE(sites.isSiteAllowed(u"https://y.test/"));
}

// Files that yield an empty list refuse every URL.
TEST(AllowedSites, UnusableFilesRefuseEverything) {
    const std::string contents[] = {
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
        // Nothing but standard JSON, in UTF-8.
        std::string(R"({"allowed_sites": ["https://example.com/"]})") + '\0' + "{}",
        "{\"allowed_sites\": [\"https://example.com/\", \"\xff\"]}",
        "{\"allowed_sites\": [\"https://example.com/\", \"\xc0\xaf\"]}",
        "{\"allowed_sites\": [\"https://example.com/\", \"\xed\xa0\x80\"]}",
        R"({"allowed_sites": ["https://example.com/", "\ud800"]})",
        R"({"allowed_sites": ["https://example.com/", "\udc00\ud800"]})",
        R"({"allowed_sites": ["https://example.com/", "\x41"]})",
        "{\"allowed_sites\": [\"https://example.com/\", \"a\tb\"]}",
        R"({"allowed_sites": ["https://example.com/"], "n": 01})",
        R"({"allowed_sites": ["https://example.com/"], "n": 1.})",
        R"({"allowed_sites": ["https://example.com/"], "n": .5})",
        R"({"allowed_sites": ["https://example.com/"], "n": +1})",
        R"({"allowed_sites": ["https://example.com/"], "n": NaN})",
        R"({"allowed_sites": ["https://example.com/"], "n": tru})",
        R"({"allowed_sites": ["https://example.com/"], "n": [1 2]})",
        R"({"allowed_sites": ["https://example.com/"] "n": 1})",
        R"({"allowed_sites" ["https://example.com/"]})",
        R"({allowed_sites: ["https://example.com/"]})",
        "{\"allowed_sites\":\v[\"https://example.com/\"]}",
        "{\"allowed_sites\": [\"https://example.com/\"]}]",
        std::string(100000, '['),
    };
    for (const std::string& content : contents) {
        const AllowedSites sites = AllowList(content).read();
        EXPECT_EQ(sites.size(), 0u) << content;
        EXPECT_FALSE(sites.isSiteAllowed(u"https://example.com/")) << content;
    }
}

TEST(AllowedSites, StandardJsonIsReadWhole) {
    const AllowedSites sites = AllowedSites::fromText(
        "\t\r\n {\"before\": {\"allowed_sites\": [\"https://nested.test/\"], \"x\": [[[]], {}]},"
        " \"n\": [-0, 1.5e+3, 2E-2, 0.25, true, false, null, \"\\\"\\\\\\/\\b\\f\\n\\r\\t\"],"
        " \"allowed_sites\": [\"https:\\/\\/escaped.test\\u002f\", [\"https://deeper.test/\"],"
        " \"https://\\u00e4.test/\", \"https://\\ud83d\\ude00.test/\"],"
        " \"allowed_sites\": [\"https://second.test/\"]} \n");
    EXPECT_EQ(sites.size(), 3u);
    EXPECT_TRUE(sites.isSiteAllowed(u"https://escaped.test/"));
    EXPECT_FALSE(sites.isSiteAllowed(u"https://nested.test/"));
    EXPECT_FALSE(sites.isSiteAllowed(u"https://deeper.test/"));
    // The first of repeated members counts.
    EXPECT_FALSE(sites.isSiteAllowed(u"https://second.test/"));
    // Nesting deeper than any stack would carry is read as any other value.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    EXPECT_EQ(
        AllowedSites::fromText(R"({"x": )" + deep + R"(, "allowed_sites": ["https://a.test/"]})")
            .size(),
        1u);
}

// A URL of any length is matched on a small stack, with patterns of many stars.
TEST(AllowedSites, LongUrlsOnASmallStack) {
    const AllowedSites sites = AllowedSites::fromText(
        R"({"allowed_sites": ["https://*+.example.com/*", "https://*.*.*.example.com/*"]})");
    const std::u16string path(1 << 20, u'a');
    const struct {
        std::u16string url;
        bool allowed;
    } rows[] = {
        {u"https://a.b.c.example.com/" + path, true},
        {u"https://a.b.c.example.com" + path, false},
        {u"https://" + path + u".example.com/", false},
        {u"https://" + path + u"+.example.com/x", true},
    };
    for (const auto& row : rows) {
        bool allowed = !row.allowed;
        SmallStackThread([&] { allowed = sites.isSiteAllowed(row.url); });
        EXPECT_EQ(allowed, row.allowed) << row.url.size();
    }
}

TEST(AllowedSites, MissingFileRefusesEverything) {
    TempDir folder("tarn-allow");
    const AllowedSites sites(folder.file(AllowedSites::fileName));
    EXPECT_EQ(sites.size(), 0u);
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
