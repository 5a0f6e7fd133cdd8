#pragma once

#include <string>
#include <vector>

#include "wildcardpattern.h"

// One pattern of the allow-list: a URL written out as text in which "*" stands for any run
// of characters and every other character stands for itself.
//
// Before the path (in the scheme, host and port, up to the first "/", "?" or "#" after "://")
// a "*" stays within that part: it never matches "/", "?", "#", "\" or "@", nor a ":" unless
// it ends that part (so "https://*.example.com" never matches the host "evil.test" with
// something after a colon, while "https://*" matches every host and port). A pattern that
// ends there, without a path, matches every path of the addresses it names ("https://*"
// matches every https page). A port of ":*" also matches an address without a port, as
// browsers drop the scheme's default port.
//
// The pattern's bytes are taken one by one as characters: a byte outside ASCII never matches
// the character it helps to spell in UTF-8.
class SitePattern {
public:
    explicit SitePattern(const std::string& pattern);

    // Whether the pattern matches the whole URL.
    bool matches(const std::u16string& url) const;

private:
    std::vector<WildcardPattern> forms;  // the URL matches when one of them does
};
