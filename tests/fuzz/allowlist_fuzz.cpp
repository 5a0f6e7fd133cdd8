// The allow-list. An input whose first byte is even is the text of an allow-list file: it is
// read without fault and its patterns are tried on a few addresses. Otherwise it is a pattern
// and a URL (split at the first line break), with the oracle that no URL on another host is
// ever allowed: when the pattern spells its host without "*", an allowed URL has exactly that
// host; when it spells "*." and a domain, an allowed URL's host ends in that domain; a URL
// with user information is never allowed. Short pairs are also matched by a plain table over
// pattern and URL positions, which must agree with the matcher.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "allowedsites.h"
#include "sitepattern.h"

namespace {

constexpr const char* separator = "://";

// Each byte becomes one character, as the allow-list takes the bytes of its patterns.
std::u16string widen(const std::string& bytes) {
    std::u16string text;
    for (const unsigned char byte : bytes) text.push_back(byte);
    return text;
}

// Host of an address as a browser finds it: after "://", up to the first "/", "?", "#" or
// "\", without user information and port; none when there is no "://".
std::optional<std::string> hostOf(const std::string& url, const char* ends) {
    const auto start = url.find(separator);
    if (start == std::string::npos) return std::nullopt;
    std::string authority = url.substr(start + 3);
    authority = authority.substr(0, authority.find_first_of(ends));
    const auto at = authority.rfind('@');
    if (at != std::string::npos) authority = authority.substr(at + 1);
    return authority.substr(0, authority.find(':'));
}

bool hasUserInformation(const std::string& url) {
    const auto start = url.find(separator);
    if (start == std::string::npos) return false;
    const std::string authority = url.substr(start + 3);
    return authority.substr(0, authority.find_first_of("/?#")).find('@') != std::string::npos;
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The pattern's rules written out plainly: its forms as steps ('L' literal, 'S' any run, 'A'
// a run within the authority, 'H' a run within the host, 'B' the end of the authority).
std::vector<std::vector<std::pair<char, char>>> referenceForms(const std::string& pattern) {
    const auto scheme = pattern.find("://");
    const auto split = pattern.find_first_of("/?#", scheme == std::string::npos ? 0 : scheme + 3);
    const std::string head = pattern.substr(0, split);
    const std::string rest = split == std::string::npos ? std::string() : pattern.substr(split);
    std::vector<std::string> heads{head};
    if (head.size() >= 2 && head.compare(head.size() - 2, 2, ":*") == 0)
        heads.push_back(head.substr(0, head.size() - 2));
    std::vector<std::vector<std::pair<char, char>>> forms;
    for (const std::string& h : heads) {
        std::vector<std::pair<char, char>> steps;
        for (std::size_t i = 0; i < h.size(); ++i)
            steps.push_back(h[i] != '*' ? std::make_pair('L', h[i])
                                        : std::make_pair(i + 1 == h.size() ? 'A' : 'H', '\0'));
        if (rest.empty()) {
            steps.push_back({'B', '\0'});
            steps.push_back({'S', '\0'});
        }
        for (const char c : rest)
            steps.push_back(c == '*' ? std::make_pair('S', '\0') : std::make_pair('L', c));
        forms.push_back(steps);
    }
    return forms;
}

bool referenceMatch(const std::string& pattern, const std::string& url) {
    auto endsAuthority = [](char c) { return c == '/' || c == '?' || c == '#' || c == '\\'; };
    for (const auto& steps : referenceForms(pattern)) {
        // match[i][j]: steps from i on match the URL from j on.
        const std::size_t m = steps.size();
        const std::size_t n = url.size();
        std::vector<std::vector<char>> match(m + 1, std::vector<char>(n + 1, 0));
        match[m][n] = 1;
        for (std::size_t i = m; i-- > 0;) {
            for (std::size_t j = n + 1; j-- > 0;) {
                const char kind = steps[i].first;
                const bool more = j < n;
                const char c = more ? url[j] : '\0';
                bool result = false;
                if (kind == 'L') {
                    result = more && c == steps[i].second && match[i + 1][j + 1];
                } else if (kind == 'B') {
                    result = (!more || endsAuthority(c)) && match[i + 1][j];
                } else {
                    const bool takes = more && (kind == 'S' || (!endsAuthority(c) && c != '@' &&
                                                                (kind == 'A' || c != ':')));
                    result = match[i + 1][j] || (takes && match[i][j + 1]);
                }
                match[i][j] = result;
            }
        }
        if (match[0][0]) return true;
    }
    return false;
}

void checkPattern(const std::string& pattern, const std::string& url) {
    if (pattern.size() + url.size() <= 256 &&
        SitePattern(pattern).matches(widen(url)) != referenceMatch(pattern, url))
        std::abort();

    std::string file = R"({"allowed_sites": [")";
    for (const char c : pattern) {
        // The pattern as a JSON string.
        if (c == '"' || c == '\\') file += '\\';
        if (static_cast<unsigned char>(c) < 0x20) return;
        file += c;
    }
    file += "\"]}";
    const AllowedSites sites = AllowedSites::fromText(file);
    if (!sites.isSiteAllowed(widen(url))) return;

    if (hasUserInformation(url)) std::abort();
    // The pattern's host: the part before the path, after "://". A pattern with "/", "?" or
    // "#" before its first "://" spells no host (no browser makes such a scheme).
    const auto schemeEnd = pattern.find(separator);
    if (schemeEnd == std::string::npos || pattern.find_first_of("/?#") < schemeEnd) return;
    const auto patternHost = hostOf(pattern, "/?#");
    const auto urlHost = hostOf(url, "/?#\\");
    if (!patternHost || patternHost->find_first_of("@\\") != std::string::npos) return;
    if (patternHost->find('*') == std::string::npos) {
        if (!urlHost || *urlHost != *patternHost) std::abort();
    } else if (patternHost->rfind("*.", 0) == 0 && patternHost->find('*', 1) == std::string::npos) {
        if (!urlHost || !endsWith(*urlHost, patternHost->substr(1))) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0) {
        const AllowedSites sites = AllowedSites::fromText(text);
        for (const char16_t* url : {u"https://www.example.com/", u"http://localhost/", u"",
                                    u"https://a@example.com/", u"*"}) {
            sites.isSiteAllowed(url);
        }
        return 0;
    }
    const auto lineBreak = text.find('\n');
    if (lineBreak == std::string::npos) return 0;
    checkPattern(text.substr(0, lineBreak), text.substr(lineBreak + 1));
    return 0;
}
