#pragma once

#include <string>
#include <vector>

// A pattern of literal characters and stars, matched against a whole text. There are three
// kinds of star: one that matches any run of characters, one that stays within a URL's
// authority (it matches no "/", "?", "#", "\" or "@"), and one that stays within a host or
// scheme (no ":" either). A boundary matches no character but holds only at the end of the
// text or before "/", "?", "#" or "\".
//
// Matching runs the pattern as a set of positions over the text, one character at a time: no
// recursion, no backtracking, memory in proportion to the pattern, and time in proportion to
// the text times the positions that are live at once. Positions before a live star that
// matches anything are dropped, so at most the literals between two stars are live at once.
class WildcardPattern {
public:
    void addLiteral(char16_t character);
    void addStar();
    void addAuthorityStar();
    void addHostStar();
    void addBoundary();

    bool matches(const std::u16string& text) const;

private:
    enum class Kind : unsigned char { literal, star, authorityStar, hostStar, boundary };
    struct Step {
        Kind kind;
        char16_t character;
    };

    // Adds the positions reachable without taking a character; next is the character that
    // follows (or none at the end of the text).
    void close(std::vector<unsigned char>& live, std::size_t& first, std::size_t& last,
               const char16_t* next) const;

    // Drops the live positions before the last live star that matches anything.
    void dropPassedPositions(std::vector<unsigned char>& live, std::size_t& first,
                             std::size_t last) const;

    std::vector<Step> steps;
};
