// The allow-list. An input whose first byte is even is the text of an allow-list file: it is
// read without fault and its patterns are tried on a few addresses. Otherwise it is a pattern
// and a URL (split at the first line break), with the oracle that no URL on another host is
// ever allowed: when the pattern spells its host without "*", an allowed URL has exactly that
// host; when it spells "*." and a domain, an allowed URL's host ends in that domain; a URL
// with user information is never allowed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "allowedsites.h"

namespace {

constexpr const char* separator = "://";

std::u16string widen(const std::string& bytes) {
    return std::u16string(bytes.begin(), bytes.end());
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

void checkPattern(const std::string& pattern, const std::string& url) {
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
    // The pattern's host: the part before the path, after "://".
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
