/*
 * Matches a whole UTF-16 text against a pattern that the add calls build one step at a time, in
 * reading order. matches keeps one flag per position between steps, plus a last position that
 * means the whole pattern has been used. Before the first character and after each one, close
 * advances over steps that take no character, and dropPassedPositions discards positions made
 * useless by a live plain star. Each character moves the live positions into a second vector,
 * which is then swapped in. The text matches when the last position is live at its end.
 */
#include "wildcardpattern.h"

#include <algorithm>

namespace {

// These are the characters that end a URL's authority. The bounded stars refuse them, and a
// boundary holds only before them.
bool endsAuthority(char16_t c) {
    return c == u'/' || c == u'?' || c == u'#' || c == u'\\';
}

}  // namespace

void WildcardPattern::addLiteral(char16_t character) {
    steps.push_back({Kind::literal, character});
}

void WildcardPattern::addStar() {
    steps.push_back({Kind::star, 0});
}

void WildcardPattern::addAuthorityStar() {
    steps.push_back({Kind::authorityStar, 0});
}

void WildcardPattern::addHostStar() {
    steps.push_back({Kind::hostStar, 0});
}

void WildcardPattern::addBoundary() {
    steps.push_back({Kind::boundary, 0});
}

void WildcardPattern::close(std::vector<unsigned char>& live, std::size_t& first, std::size_t& last,
                            const char16_t* next) const {
    // Positions only ever lead forwards, so one pass in order reaches every position.
    for (std::size_t position = first; position <= last && position < steps.size(); ++position) {
        if (!live[position]) continue;
        const Step& step = steps[position];
        // Stars may take no character at all, so they always pass. A boundary passes when next is
        // null or ends the authority. Because last is reread on each turn, a chain of passes is
        // followed in one loop: for star, star, literal starting from 0, positions 1 and 2 both
        // become live.
        const bool passes = step.kind == Kind::star || step.kind == Kind::authorityStar ||
                            step.kind == Kind::hostStar ||
                            (step.kind == Kind::boundary && (!next || endsAuthority(*next)));
        if (passes) {
            // position is below steps.size() here, so position + 1 is at most steps.size() and
            // stays inside live.
            live[position + 1] = 1;
            if (position + 1 > last) last = position + 1;
        }
    }
}

void WildcardPattern::dropPassedPositions(std::vector<unsigned char>& live, std::size_t& first,
                                          std::size_t last) const {
    // Every way on from an earlier position passes through a live star that matches anything,
    // and that star can take whatever those ways would: the earlier positions add nothing.
    for (std::size_t position = last; position > first; --position) {
        // last may be the end position, which has no step, hence the size check before indexing
        // steps.
        if (position < steps.size() && live[position] && steps[position].kind == Kind::star) {
            std::fill(live.begin() + static_cast<std::ptrdiff_t>(first),
                      live.begin() + static_cast<std::ptrdiff_t>(position), 0);
            first = position;
            return;
        }
    }
}

bool WildcardPattern::matches(const std::u16string& text) const {
    // live[p]: the text read so far can be matched by the first p steps.
    std::vector<unsigned char> live(steps.size() + 1, 0);
    // following collects the next set of positions. It is all zero whenever a character starts,
    // because each live entry is cleared as it is read.
    std::vector<unsigned char> following(steps.size() + 1, 0);
    std::size_t first = 0;
    std::size_t last = 0;
    live[0] = 1;
    close(live, first, last, text.empty() ? nullptr : &text[0]);

    for (std::size_t at = 0; at < text.size(); ++at) {
        const char16_t c = text[at];
        // This starts above any real position, so nextFirst > nextLast afterwards means nothing
        // was marked.
        std::size_t nextFirst = steps.size() + 1;
        std::size_t nextLast = 0;
        auto mark = [&](std::size_t position) {
            following[position] = 1;
            if (position < nextFirst) nextFirst = position;
            if (position > nextLast) nextLast = position;
        };
        for (std::size_t position = first; position <= last; ++position) {
            if (!live[position]) continue;
            // Cleared here so that, after the swap, this vector is empty again and can collect the
            // following set.
            live[position] = 0;
            // The end position has used the whole pattern, so any further character ends it.
            if (position == steps.size()) continue;
            const Step& step = steps[position];
            switch (step.kind) {
                case Kind::literal:
                    if (step.character == c) mark(position + 1);
                    break;
                case Kind::star:
                    // A star stays where it is so it can take more characters; moving past it is
                    // left to close.
                    mark(position);
                    break;
                case Kind::authorityStar:
                    if (!endsAuthority(c) && c != u'@') mark(position);
                    break;
                case Kind::hostStar:
                    if (!endsAuthority(c) && c != u'@' && c != u':') mark(position);
                    break;
                case Kind::boundary:
                    break;
            }
        }
        // No position survived this character, so no later character can bring a match back.
        if (nextFirst > nextLast) return false;
        live.swap(following);
        first = nextFirst;
        last = nextLast;
        // A boundary looks at the character after this one, or at none at the end. For example,
        // a*b against axb: after the b, positions 1 and 3 are live, close adds 2, and live[3]
        // gives true.
        close(live, first, last, at + 1 < text.size() ? &text[at + 1] : nullptr);
        dropPassedPositions(live, first, last);
    }
    return live[steps.size()] != 0;
}
