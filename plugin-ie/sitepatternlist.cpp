/*
 * Reads an allow-list file's JSON text in a single pass, with a state machine instead of
 * recursion. read loops over the Expect states and value starts scalars and containers. containers
 * records each open container, so nesting grows a string, not the stack. Strings placed directly
 * in the array that is the first value of the root member allowed_sites are collected into
 * patterns as UTF-8. readSitePatterns hands them out only when the whole text parsed and the root
 * was an object.
 */
#include "sitepatternlist.h"

#include <cstdint>
#include <optional>

namespace {

constexpr const char* listMember = "allowed_sites";

class StrictReader {
public:
    explicit StrictReader(const std::string& text) : text(text) {}

    // Reads the whole text; false on any fault.
    bool read();

    // Set from the first non-blank character. An array or scalar root still parses, but it yields
    // no patterns.
    bool rootIsObject = false;
    std::vector<std::string> patterns;

private:
    // After '[' or '{' a close is also accepted, which allows empty containers. After a comma only
    // a key or a value is accepted, so a trailing comma fails.
    enum class Expect { value, valueOrClose, key, keyOrClose, commaOrClose };

    bool atEnd() const { return at >= text.size(); }
    // Callers check atEnd first.
    char peek() const { return text[at]; }
    void skipSpace();
    bool take(char c);
    bool word(const char* expected);
    bool number();
    bool string(std::string& out);
    bool escape(std::string& out);
    bool hexUnit(std::uint32_t& unit);
    bool rawCharacter(std::string& out);

    // Starts a value at the current position; sets expect for what follows.
    bool value(Expect& expect);
    void closeContainer();

    const std::string& text;
    std::size_t at = 0;
    std::string containers;  // '{' or '[' for each open container, outermost first
    // Only keys of the root object are recorded, so a nested member named allowed_sites never
    // counts.
    std::string key;         // the last key read in the root object
    // Set by the first value of a root member named allowed_sites, whatever its type:
    // {"allowed_sites": 1, "allowed_sites": ["a"]} yields nothing.
    bool listSeen = false;
    // True from the list's '[' until the depth drops below two again.
    bool inList = false;
};

// Only JSON's four blank characters count. A byte-order mark is not one of them, so it fails the
// parse.
void StrictReader::skipSpace() {
    while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++at;
}

bool StrictReader::take(char c) {
    if (atEnd() || peek() != c) return false;
    ++at;
    return true;
}

bool StrictReader::word(const char* expected) {
    for (const char* c = expected; *c != '\0'; ++c) {
        if (!take(*c)) return false;
    }
    return true;
}

bool StrictReader::number() {
    auto digits = [this] {
        const std::size_t start = at;
        while (!atEnd() && peek() >= '0' && peek() <= '9') ++at;
        return at > start;
    };
    take('-');
    // After a leading 0 no further integer digits are read, so in "01" the 1 is left over and the
    // next state rejects it.
    if (take('0')) {
        // No leading zeros.
    } else if (!digits()) {
        return false;
    }
    // A fraction needs at least one digit: "1." fails.
    if (take('.') && !digits()) return false;
    if (!atEnd() && (peek() == 'e' || peek() == 'E')) {
        ++at;
        // At most one sign, + or -.
        if (!take('+')) take('-');
        if (!digits()) return false;
    }
    return true;
}

// Exactly four hex digits of either case, most significant first: "00e9" gives 0xe9.
bool StrictReader::hexUnit(std::uint32_t& unit) {
    unit = 0;
    for (int i = 0; i < 4; ++i) {
        if (atEnd()) return false;
        const char c = text[at++];
        unit <<= 4;
        if (c >= '0' && c <= '9') {
            unit |= static_cast<std::uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            unit |= static_cast<std::uint32_t>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            unit |= static_cast<std::uint32_t>(c - 'A' + 10);
        } else {
            return false;
        }
    }
    return true;
}

// Encodes a code point of at most U+10FFFF as UTF-8: 0xe9 gives the bytes 0xc3 0xa9.
void appendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xc0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xe0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3f));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    }
}

bool StrictReader::escape(std::string& out) {
    if (atEnd()) return false;
    const char c = text[at++];
    switch (c) {
        case '"':
        case '\\':
        case '/':
            out += c;
            return true;
        case 'b':
            out += '\b';
            return true;
        case 'f':
            out += '\f';
            return true;
        case 'n':
            out += '\n';
            return true;
        case 'r':
            out += '\r';
            return true;
        case 't':
            out += '\t';
            return true;
        case 'u':
            break;
        // Any other escaped character is not JSON.
        default:
            return false;
    }
    std::uint32_t unit;
    if (!hexUnit(unit)) return false;
    if (unit >= 0xdc00 && unit <= 0xdfff) return false;  // a low surrogate first
    if (unit >= 0xd800 && unit <= 0xdbff) {
        std::uint32_t low;
        if (!take('\\') || !take('u') || !hexUnit(low) || low < 0xdc00 || low > 0xdfff)
            return false;
        unit = 0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00);
    }
    appendUtf8(out, unit);
    return true;
}

// One character of well-formed UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF), copied as it is.
bool StrictReader::rawCharacter(std::string& out) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length;
    std::uint32_t minimum;
    std::uint32_t code;
    // Leads from 0x80 to 0xc1 (continuation bytes and overlong two-byte leads) and leads above
    // 0xf4 are refused at once.
    if (lead < 0x80) {
        length = 1;
        minimum = 0;
        code = lead;
    } else if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        minimum = 0x80;
        code = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        minimum = 0x800;
        code = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        minimum = 0x10000;
        code = lead & 0x07;
    } else {
        return false;
    }
    // The whole sequence must lie inside the text.
    if (text.size() - at < length) return false;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xc0) != 0x80) return false;
        code = code << 6 | (next & 0x3f);
    }
    // Catches the remaining overlong forms (0xe0 0x80 0x80 decodes to 0, below 0x800), surrogates,
    // and values past U+10FFFF (0xf4 0x90 0x80 0x80 decodes to 0x110000).
    if (code < minimum || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return false;
    out.append(text, at, length);
    at += length;
    return true;
}

bool StrictReader::string(std::string& out) {
    out.clear();
    if (!take('"')) return false;
    for (;;) {
        if (atEnd()) return false;
        const auto c = static_cast<unsigned char>(peek());
        if (c == '"') {
            ++at;
            return true;
        }
        // Control characters must be escaped. Bytes from 0x80 up are read as unsigned here and go
        // to rawCharacter.
        if (c < 0x20) return false;
        if (c == '\\') {
            ++at;
            if (!escape(out)) return false;
        } else if (!rawCharacter(out)) {
            return false;
        }
    }
}

bool StrictReader::value(Expect& expect) {
    if (atEnd()) return false;
    // Worked out before the value is read: true only for the value of a root member keyed
    // allowed_sites, and only the first time.
    const bool listMemberValue =
        containers.size() == 1 && containers[0] == '{' && !listSeen && key == listMember;
    if (listMemberValue) listSeen = true;
    switch (peek()) {
        case '{':
            ++at;
            containers += '{';
            expect = Expect::keyOrClose;
            return true;
        case '[':
            ++at;
            containers += '[';
            if (listMemberValue) inList = true;
            expect = Expect::valueOrClose;
            return true;
        case '"': {
            std::string content;
            if (!string(content)) return false;
            // Only strings directly inside the list, at depth two, are kept: in ["a", ["b"]] only
            // a is kept.
            if (inList && containers.size() == 2) patterns.push_back(std::move(content));
            break;
        }
        case 't':
            if (!word("true")) return false;
            break;
        case 'f':
            if (!word("false")) return false;
            break;
        case 'n':
            if (!word("null")) return false;
            break;
        default:
            // Anything else must be a number.
            if (!number()) return false;
    }
    expect = Expect::commaOrClose;
    return true;
}

void StrictReader::closeContainer() {
    containers.pop_back();
    // Closing a container nested in the list keeps inList set, because the depth stays at two or
    // more.
    if (containers.size() < 2) inList = false;
}

bool StrictReader::read() {
    skipSpace();
    rootIsObject = !atEnd() && peek() == '{';
    Expect expect = Expect::value;
    for (;;) {
        skipSpace();
        switch (expect) {
            case Expect::valueOrClose:
                if (take(']')) {
                    closeContainer();
                    expect = Expect::commaOrClose;
                    break;
                }
                [[fallthrough]];
            case Expect::value:
                // This also reads the root, so an empty or all-blank text fails here, as value
                // refuses the end of the text.
                if (!value(expect)) return false;
                break;
            case Expect::keyOrClose:
                if (take('}')) {
                    closeContainer();
                    expect = Expect::commaOrClose;
                    break;
                }
                [[fallthrough]];
            case Expect::key: {
                std::string name;
                if (!string(name)) return false;
                if (containers.size() == 1) key = std::move(name);
                skipSpace();
                if (!take(':')) return false;
                expect = Expect::value;
                break;
            }
            case Expect::commaOrClose:
                // The root value is complete. Since skipSpace has just run, this is true only when
                // nothing but blanks followed it.
                if (containers.empty()) return atEnd();
                if (take(',')) {
                    expect = containers.back() == '{' ? Expect::key : Expect::value;
                } else if (take(containers.back() == '{' ? '}' : ']')) {
                    closeContainer();
                } else {
                    return false;
                }
                break;
        }
    }
}

}  // namespace

std::vector<std::string> readSitePatterns(const std::string& text) {
    StrictReader reader(text);
    // Patterns gathered before a fault are discarded.
    if (!reader.read() || !reader.rootIsObject) return {};
    return std::move(reader.patterns);
}
