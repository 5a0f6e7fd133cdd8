#pragma once

#include <string>
#include <vector>

#include "sitepattern.h"

// The sites the plug-in serves: the patterns of "allowed_sites" in the file
// "tarn-signing-ie.json" beside the plug-in library, read once (see SitePattern for what a
// pattern matches). Patterns are tried in file order. An empty or unreadable list refuses
// every URL.
class AllowedSites {
public:
    static constexpr const char* fileName = "tarn-signing-ie.json";

    // The plug-in's list, read from the folder that holds the plug-in library on first use.
    static AllowedSites& getInstance();

    // Reads the list from the file at path.
    explicit AllowedSites(const std::string& path);
    // The list of the file text given.
    static AllowedSites fromText(const std::string& text);

    // True when one pattern matches the whole URL. A URL with user information before its
    // host ("https://user@host/") is refused, as is a null one.
    bool isSiteAllowed(const std::u16string& url) const;
    bool isSiteAllowed(const char16_t* url) const;

    std::size_t size() const { return patterns.size(); }

private:
    AllowedSites() = default;
    void add(const std::string& text);

    std::vector<SitePattern> patterns;
};
