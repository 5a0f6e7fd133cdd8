/*
 * Builds the list of site patterns from the file text and answers whether a URL may use the
 * plug-in. The singleton reads the file beside the library once, and a file that cannot be opened
 * gives add empty text. isSiteAllowed first refuses URLs with user information in their authority,
 * then tries each pattern in order.
 */
#include "allowedsites.h"

#include <fstream>
#include <sstream>

#include "moduledirectory.h"
#include "sitepatternlist.h"

namespace {

std::string readWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::string();
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

// Whether the URL names user information before its host: an "@" in its authority.
bool hasUserInformation(const std::u16string& url) {
    // Without a scheme separator there is no authority to inspect, so no user information is
    // reported.
    const auto separator = url.find(u"://");
    if (separator == std::u16string::npos) return false;
    const auto start = separator + 3;
    const auto end = url.find_first_of(u"/?#", start);
    const auto authority =
        url.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
    return authority.find(u'@') != std::u16string::npos;
}

}  // namespace

AllowedSites& AllowedSites::getInstance() {
    static AllowedSites instance(moduleDirectory() + "/" + fileName);
    return instance;
}

AllowedSites::AllowedSites(const std::string& path) {
    add(readWholeFile(path));
}

AllowedSites AllowedSites::fromText(const std::string& text) {
    AllowedSites sites;
    sites.add(text);
    return sites;
}

void AllowedSites::add(const std::string& text) {
    for (const std::string& pattern : readSitePatterns(text)) patterns.emplace_back(pattern);
}

bool AllowedSites::isSiteAllowed(const std::u16string& url) const {
    if (patterns.empty() || hasUserInformation(url)) return false;
    for (const SitePattern& pattern : patterns) {
        if (pattern.matches(url)) return true;
    }
    return false;
}

bool AllowedSites::isSiteAllowed(const char16_t* url) const {
    return url != nullptr && isSiteAllowed(std::u16string(url));
}
