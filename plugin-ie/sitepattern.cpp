#include "sitepattern.h"

namespace {

constexpr const char* schemeSeparator = "://";
constexpr const char* anyPort = ":*";

// Where the part before the path ends: the first "/", "?" or "#" after "://" (or from the
// start when there is no "://"); the pattern's length when there is none.
std::string::size_type pathStart(const std::string& pattern) {
    const auto separator = pattern.find(schemeSeparator);
    const auto authority = separator == std::string::npos
                               ? 0
                               : separator + std::char_traits<char>::length(schemeSeparator);
    const auto end = pattern.find_first_of("/?#", authority);
    return end == std::string::npos ? pattern.size() : end;
}

WildcardPattern compile(const std::string& head, const std::string& rest) {
    WildcardPattern form;
    for (std::size_t at = 0; at < head.size(); ++at) {
        const auto byte = static_cast<unsigned char>(head[at]);
        if (byte == '*' && at + 1 == head.size()) {
            // Last in the authority: what it matches may run on into the port.
            form.addAuthorityStar();
        } else if (byte == '*') {
            // Within the scheme or the host: never into the port, so whatever follows it in
            // the pattern is the end of the host.
            form.addHostStar();
        } else {
            form.addLiteral(static_cast<char16_t>(byte));
        }
    }
    if (rest.empty()) {
        // No path: every path, query and fragment of the addresses before it.
        form.addBoundary();
        form.addStar();
    }
    for (const unsigned char byte : rest) {
        if (byte == '*') {
            form.addStar();
        } else {
            form.addLiteral(static_cast<char16_t>(byte));
        }
    }
    return form;
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

SitePattern::SitePattern(const std::string& pattern) {
    const auto split = pathStart(pattern);
    const std::string head = pattern.substr(0, split);
    const std::string rest = pattern.substr(split);
    forms.push_back(compile(head, rest));
    if (endsWith(head, anyPort)) {
        forms.push_back(
            compile(head.substr(0, head.size() - std::char_traits<char>::length(anyPort)), rest));
    }
}

bool SitePattern::matches(const std::u16string& url) const {
    for (const WildcardPattern& form : forms) {
        if (form.matches(url)) return true;
    }
    return false;
}
