#pragma once

#include <string>
#include <vector>

// The sites the plug-in serves: the patterns of "allowed_sites" in the file
// "tarn-signing-ie.json" beside the plug-in library, read once. A pattern is a URL in which
// "*" stands for any run of characters; in the part before the path (scheme, host, port) a
// "*" stays within that part. Matching is whole-string and case-sensitive, in file order.
// An empty or unreadable list refuses every URL.
class AllowedSites {
public:
    static constexpr const char* fileName = "tarn-signing-ie.json";

    // The plug-in's list, read from the folder that holds the plug-in library on first use.
    static AllowedSites& getInstance();

    // Reads the list from the file at path.
    explicit AllowedSites(const std::string& path);

    // True when one pattern matches the whole URL. A URL with user information before its
    // host ("https://user@host/") is refused, as is a null one.
    bool isSiteAllowed(const std::u16string& url) const;
    bool isSiteAllowed(const char16_t* url) const;

    const std::vector<std::u16string>& getPatterns() const { return patterns; }

private:
    std::vector<std::u16string> patterns;
};

// The regular expression (ECMAScript) for one site pattern.
std::string toRegexPattern(const std::string& pattern);

// Replaces, in place, every occurrence of from in text by to; inserted text is not
// searched again. Does nothing when from is empty.
void replaceAll(std::string& text, const std::string& from, const std::string& to);
