#include "allowedsites.h"

#include <rapidjson/document.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "moduledirectory.h"

namespace {

// What a "*" before the path of a pattern may match: nothing that ends the authority
// ("/", "?", "#", or a backslash that a browser would read as "/") and no "@", so it can
// never run into the path or spell user information.
constexpr const char* authorityWildcard = "[^/?#@\\\\]*";

std::string readWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::string();
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

std::wstring widen(const std::u16string& text) {
    return std::wstring(text.begin(), text.end());
}

// Whether the URL names user information before its host: an "@" in its authority.
bool hasUserInformation(const std::u16string& url) {
    const auto separator = url.find(u"://");
    if (separator == std::u16string::npos) return false;
    const auto start = separator + 3;
    const auto end = url.find_first_of(u"/?#", start);
    const auto authority =
        url.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
    return authority.find(u'@') != std::u16string::npos;
}

bool matchesWhole(const std::u16string& pattern, const std::wstring& url) {
    try {
        const std::wregex expression(widen(pattern), std::regex_constants::ECMAScript);
        return std::regex_match(url, expression);
    } catch (const std::regex_error&) {
        // A pattern that is not a valid expression matches nothing.
        return false;
    }
}

}  // namespace

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return;
    std::string::size_type position = 0;
    while ((position = text.find(from, position)) != std::string::npos) {
        text.replace(position, from.size(), to);
        position += to.size();
    }
}

std::string toRegexPattern(const std::string& pattern) {
    // The part before the path: up to the first "/" after the "://" that ends the scheme
    // (the whole pattern when it spells no path).
    const auto separator = pattern.find("://");
    const auto authorityStart = separator == std::string::npos ? 0 : separator + 3;
    const auto pathStart = pattern.find('/', authorityStart);
    std::string head = pattern.substr(0, pathStart);
    std::string tail = pathStart == std::string::npos ? std::string() : pattern.substr(pathStart);

    for (std::string* part : {&head, &tail}) {
        replaceAll(*part, "/", "\\/");
        replaceAll(*part, ".", "\\.");
    }
    replaceAll(head, "*", authorityWildcard);
    replaceAll(tail, "*", ".*");
    return head + tail;
}

AllowedSites& AllowedSites::getInstance() {
    static AllowedSites instance(moduleDirectory() + "/" + fileName);
    return instance;
}

AllowedSites::AllowedSites(const std::string& path) {
    const std::string content = readWholeFile(path);
    rapidjson::Document document;
    // The text as one string: parsed so, a leading byte-order mark is an error, as any
    // other byte that standard JSON does not allow there.
    document.Parse(content.c_str());
    if (document.HasParseError() || !document.IsObject()) return;
    const auto member = document.FindMember("allowed_sites");
    if (member == document.MemberEnd() || !member->value.IsArray()) return;
    for (const auto& element : member->value.GetArray()) {
        if (!element.IsString()) continue;
        const std::string converted =
            toRegexPattern(std::string(element.GetString(), element.GetStringLength()));
        // Each byte becomes one character.
        std::u16string wide;
        wide.reserve(converted.size());
        for (const unsigned char byte : converted) wide.push_back(static_cast<char16_t>(byte));
        patterns.push_back(std::move(wide));
    }
}

bool AllowedSites::isSiteAllowed(const std::u16string& url) const {
    if (patterns.empty() || hasUserInformation(url)) return false;
    const std::wstring wideUrl = widen(url);
    for (const std::u16string& pattern : patterns) {
        if (matchesWhole(pattern, wideUrl)) return true;
    }
    return false;
}

bool AllowedSites::isSiteAllowed(const char16_t* url) const {
    return url != nullptr && isSiteAllowed(std::u16string(url));
}
