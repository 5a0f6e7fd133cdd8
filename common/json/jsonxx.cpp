#include "jsonxx.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <string_view>
#include <system_error>
#include <utility>

namespace jsonxx {

namespace {

// ---------------------------------------------------------------------------------------------
// Checks

[[noreturn]] void checkFailed(const char* expression, const char* file, int line) {
    std::fprintf(stderr, "[JSONXX] expression '%s' failed at %s:%d -> ", expression, file, line);
    std::fputs("assertion failed, aborting\n", stderr);
    std::fflush(stderr);
    std::abort();
}

#define JSONXX_CHECK(condition, expression)                            \
    do {                                                               \
        if (!(condition)) checkFailed(expression, __FILE__, __LINE__); \
    } while (false)

template <class T>
struct Kind;
template <>
struct Kind<String> {
    using Stored = String;
    static constexpr const char* isExpression = "is<String>()";
};
template <>
struct Kind<Number> {
    using Stored = Number;
    static constexpr const char* isExpression = "is<Number>()";
};
template <>
struct Kind<Boolean> {
    using Stored = Boolean;
    static constexpr const char* isExpression = "is<Boolean>()";
};
template <>
struct Kind<Null> {
    using Stored = Null;
    static constexpr const char* isExpression = "is<Null>()";
};
template <>
struct Kind<Array> {
    using Stored = std::unique_ptr<Array>;
    static constexpr const char* isExpression = "is<Array>()";
};
template <>
struct Kind<Object> {
    using Stored = std::unique_ptr<Object>;
    static constexpr const char* isExpression = "is<Object>()";
};

// ---------------------------------------------------------------------------------------------
// Writer

// The text of each byte inside a written string.
const std::array<std::string, 256>& escapeTable() {
    static const std::array<std::string, 256> table = [] {
        std::array<std::string, 256> result;
        for (int byte = 0; byte < 256; ++byte) {
            if (byte < 0x20) {
                char text[8];
                std::snprintf(text, sizeof text, "\\u%04x", byte);
                result[byte] = text;
            } else {
                result[byte] = std::string(1, static_cast<char>(byte));
            }
        }
        result['\b'] = "\\b";
        result['\t'] = "\\t";
        result['\n'] = "\\n";
        result['\f'] = "\\f";
        result['\r'] = "\\r";
        result['"'] = "\\\"";
        result['\\'] = "\\\\";
        result['/'] = "\\/";
        return result;
    }();
    return table;
}

// True for the bytes that are written as they are.
bool isPlain(unsigned char byte) {
    return byte >= 0x20 && byte != '"' && byte != '\\' && byte != '/';
}

void appendQuoted(std::string& out, const std::string& text) {
    const auto& table = escapeTable();
    std::size_t length = 2;
    for (char c : text) length += table[static_cast<unsigned char>(c)].size();
    out.reserve(out.size() + length);
    out += '"';
    // Runs of plain bytes go in at once; the others through the table.
    const char* data = text.data();
    const std::size_t size = text.size();
    std::size_t start = 0;
    while (start < size) {
        std::size_t end = start;
        while (end < size && isPlain(static_cast<unsigned char>(data[end]))) ++end;
        out.append(data + start, end - start);
        if (end == size) break;
        out += table[static_cast<unsigned char>(data[end])];
        start = end + 1;
    }
    out += '"';
}

// 16 significant digits, "%g" style, independent of the C locale. Non-finite numbers cannot come
// from the parser; one inserted by code is written as null so that the text stays JSON.
void appendNumber(std::string& out, Number number) {
    if (!std::isfinite(number)) {
        out += "null";
        return;
    }
    char text[64];
    const auto result =
        std::to_chars(text, text + sizeof text, number, std::chars_format::general, 16);
    out.append(text, result.ptr);
}

// If the text from `start` on is longer than two bytes and its second-to-last byte is a comma,
// that comma becomes a space.
void replaceTrailingComma(std::string& out, std::size_t start) {
    if (out.size() - start > 2 && out[out.size() - 2] == ',') out[out.size() - 2] = ' ';
}

void appendValue(std::string& out, const Value& value, std::size_t depth, const String* name);

// The depth's indentation and, for a member, its quoted name, a colon and a space.
void appendIndentAndName(std::string& out, std::size_t depth, const String* name) {
    out.append(depth, '\t');
    if (name != nullptr) {
        appendQuoted(out, *name);
        out += ": ";
    }
}

// Closes a container whose text began at `start`.
void closeContainer(std::string& out, std::size_t start, std::size_t depth, char close) {
    replaceTrailingComma(out, start);
    out.append(depth, '\t');
    out += close;
    out += ",\n";
}

void appendArray(std::string& out, const Array& array, std::size_t depth, const String* name) {
    const std::size_t start = out.size();
    appendIndentAndName(out, depth, name);
    out += "[\n";
    for (const Value& element : array.values()) appendValue(out, element, depth + 1, nullptr);
    closeContainer(out, start, depth, ']');
}

void appendObject(std::string& out, const Object& object, std::size_t depth, const String* name) {
    const std::size_t start = out.size();
    appendIndentAndName(out, depth, name);
    out += "{\n";
    for (const auto& member : object.kv_map()) {
        appendValue(out, member.second, depth + 1, &member.first);
    }
    closeContainer(out, start, depth, '}');
}

void appendValue(std::string& out, const Value& value, std::size_t depth, const String* name) {
    if (value.is<Array>()) return appendArray(out, value.get<Array>(), depth, name);
    if (value.is<Object>()) return appendObject(out, value.get<Object>(), depth, name);
    appendIndentAndName(out, depth, name);
    if (value.is<Number>()) {
        appendNumber(out, value.get<Number>());
    } else if (value.is<String>()) {
        appendQuoted(out, value.get<String>());
    } else if (value.is<Boolean>()) {
        out += value.get<Boolean>() ? "true" : "false";
    } else {
        out += "null";  // Null, or a value without a kind
    }
    out += ",\n";
}

// ---------------------------------------------------------------------------------------------
// Parser
//
// Before every expected token, white space (space, \t, \n, \v, \f, \r) and "//" comments (up to the
// next \r or \n) are skipped. A token that does not match leaves the position after the skipped
// text. Leniencies: single-quoted strings; a trailing comma in objects and arrays; a member whose
// value cannot be read is dropped and "}" is expected there ({"a":} is empty); an element that
// cannot be read ends the array ("]" expected there); a missing value before a comma is null
// ([1,,2], {"a":,"b":1}); a later duplicate key wins. Numbers are the longest prefix reading as a
// decimal floating-point number; one beyond the range of a double is clamped to the largest
// finite double of its sign, one too small becomes zero of its sign, so no infinity or NaN is
// ever read. Containers nest at most kMaxDepth deep; deeper text fails the parse, as does a
// string that is not terminated.

constexpr int kMaxDepth = 512;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The value of a decimal number text that std::from_chars found out of range: clamped to the
// largest finite double when its magnitude is too large, zero when it is too small (both with
// the text's sign). The magnitude's decimal exponent decides which.
Number outOfRange(std::string_view text) {
    const bool negative = !text.empty() && text[0] == '-';
    std::size_t i = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    long long magnitude = 0;  // decimal exponent of the first significant digit, before "e"
    bool significant = false;
    long long integerDigits = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        if (text[i] != '0') significant = true;
        if (significant) ++integerDigits;
    }
    if (significant) {
        magnitude = integerDigits - 1;
    } else if (i < text.size() && text[i] == '.') {
        long long zeros = 0;
        for (++i; i < text.size() && text[i] == '0'; ++i) ++zeros;
        magnitude = -zeros - 1;
    }
    for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
    }
    long long exponent = 0;
    if (i < text.size()) {
        ++i;
        bool exponentNegative = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            exponentNegative = text[i++] == '-';
        for (; i < text.size() && isDigit(text[i]); ++i) {
            if (exponent < 1000000000LL) exponent = exponent * 10 + (text[i] - '0');
        }
        if (exponentNegative) exponent = -exponent;
    }
    const Number clamped =
        magnitude + exponent > 0 ? std::numeric_limits<Number>::max() : Number{0};
    return negative ? -clamped : clamped;
}

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    bool parseTopObject(Object& object) { return parseObject(object, 1); }

private:
    bool atEnd() const { return pos_ >= text_.size(); }
    char peek() const { return text_[pos_]; }

    void skipSpaceAndComments() {
        for (;;) {
            while (!atEnd() && isSpace(peek())) ++pos_;
            if (pos_ + 1 < text_.size() && text_[pos_] == '/' && text_[pos_ + 1] == '/') {
                while (!atEnd() && peek() != '\r' && peek() != '\n') ++pos_;
            } else {
                return;
            }
        }
    }

    bool match(char token) {
        skipSpaceAndComments();
        if (atEnd() || peek() != token) return false;
        ++pos_;
        return true;
    }

    bool parseString(String& out) {
        skipSpaceAndComments();
        if (atEnd() || (peek() != '"' && peek() != '\'')) return false;
        const char delimiter = text_[pos_++];
        out.clear();
        out.reserve(rawLength(delimiter));
        for (;;) {
            // The bytes up to the next delimiter or backslash are taken as they are.
            std::size_t stop = pos_;
            while (stop < text_.size() && text_[stop] != delimiter && text_[stop] != '\\') ++stop;
            if (stop == text_.size()) return fail();
            out.append(text_.data() + pos_, stop - pos_);
            pos_ = stop;
            const char c = text_[pos_++];
            if (c == delimiter) return true;
            if (atEnd()) return fail();
            const char escaped = text_[pos_++];
            switch (escaped) {
                case '\\':
                case '/':
                    out += escaped;
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u':
                    appendUnicodeEscape(out);
                    break;
                default:
                    if (escaped != delimiter) out += '\\';
                    out += escaped;
                    break;
            }
        }
    }

    // The bytes from here to the string's closing delimiter (escapes counted as written), an
    // upper bound of the string's length.
    std::size_t rawLength(char delimiter) const {
        std::size_t i = pos_;
        while (i < text_.size() && text_[i] != delimiter) i += text_[i] == '\\' ? 2 : 1;
        return std::min(i, text_.size()) - pos_;
    }

    // "\u": the next four bytes are taken whatever they are; the low eight bits of the number
    // their leading hexadecimal digits form are appended, nothing when there is no such digit.
    void appendUnicodeEscape(String& out) {
        const std::size_t end = std::min(pos_ + 4, text_.size());
        unsigned number = 0;
        bool anyDigit = false;
        for (std::size_t i = pos_; i < end && hexDigitValue(text_[i]) >= 0; ++i) {
            number = number * 16 + static_cast<unsigned>(hexDigitValue(text_[i]));
            anyDigit = true;
        }
        pos_ = end;
        if (anyDigit) out += static_cast<char>(number & 0xffu);
    }

    bool parseNumber(Number& out) {
        skipSpaceAndComments();
        std::size_t end = pos_;
        if (end < text_.size() && (text_[end] == '+' || text_[end] == '-')) ++end;
        std::size_t digits = 0;
        for (; end < text_.size() && isDigit(text_[end]); ++end) ++digits;
        if (end < text_.size() && text_[end] == '.') {
            std::size_t fraction = end + 1;
            for (; fraction < text_.size() && isDigit(text_[fraction]); ++fraction) ++digits;
            if (digits > 0) end = fraction;
        }
        if (digits == 0) return false;
        if (end < text_.size() && (text_[end] == 'e' || text_[end] == 'E')) {
            std::size_t exponent = end + 1;
            if (exponent < text_.size() && (text_[exponent] == '+' || text_[exponent] == '-')) {
                ++exponent;
            }
            if (exponent < text_.size() && isDigit(text_[exponent])) {
                while (exponent < text_.size() && isDigit(text_[exponent])) ++exponent;
                end = exponent;
            }
        }
        const std::string_view number = text_.substr(pos_, end - pos_);
        // std::from_chars takes no leading "+".
        const std::string_view unsigned_ = number[0] == '+' ? number.substr(1) : number;
        Number value = 0;
        const auto result = std::from_chars(unsigned_.data(), unsigned_.data() + unsigned_.size(),
                                            value, std::chars_format::general);
        if (result.ec == std::errc::result_out_of_range) {
            value = outOfRange(number);
        } else if (result.ec != std::errc() || result.ptr != unsigned_.data() + unsigned_.size()) {
            return false;  // cannot happen for the text scanned above
        }
        out = value;
        pos_ = end;
        return true;
    }

    bool matchWord(std::string_view word) {
        if (text_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }

    bool parseValue(Value& out, int depth) {
        if (failed_) return false;
        skipSpaceAndComments();
        if (String text; parseString(text)) {
            out = Value(std::move(text));
            return true;
        }
        if (failed_) return false;
        if (Number number; parseNumber(number)) {
            out = Value(number);
            return true;
        }
        if (matchWord("true")) {
            out = Value(true);
        } else if (matchWord("false")) {
            out = Value(false);
        } else if (matchWord("null")) {
            out = Value(Null{});
        } else if (!atEnd() && peek() == ',') {
            out = Value(Null{});
        } else if (!atEnd() && peek() == '[') {
            Array array;
            if (!parseArray(array, depth + 1)) return false;
            out = Value(std::move(array));
        } else {
            Object object;
            if (!parseObject(object, depth + 1)) return false;
            out = Value(std::move(object));
        }
        return true;
    }

    bool parseArray(Array& array, int depth) {
        if (!match('[')) return false;
        if (depth > kMaxDepth) return fail();
        if (match(']')) return true;
        do {
            Value element;
            if (!parseValue(element, depth)) break;
            array << std::move(element);
        } while (match(','));
        return !failed_ && match(']');
    }

    bool parseObject(Object& object, int depth) {
        if (!match('{')) return false;
        if (depth > kMaxDepth) return fail();
        if (match('}')) return true;
        do {
            String key;
            if (!parseString(key)) {
                if (failed_) return false;
                if (!atEnd() && peek() == '}') break;  // trailing comma
                return false;
            }
            if (!match(':')) return false;
            Value value;
            if (!parseValue(value, depth)) break;  // the member is dropped
            object.set(key, std::move(value));
        } while (match(','));
        return !failed_ && match('}');
    }

    bool fail() {
        failed_ = true;
        return false;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    bool failed_ = false;  // a failure that ends the whole parse
};

}  // namespace

// -------------------------------------------------------------------------------------------------
// Value

Value::Value(const char* text) : content_(String(text != nullptr ? text : "")) {}
Value::Value(String text) : content_(std::move(text)) {}
Value::Value(Boolean flag) : content_(flag) {}
Value::Value(Null) : content_(Null{}) {}
Value::Value(Array array) : content_(std::make_unique<Array>(std::move(array))) {}
Value::Value(Object object) : content_(std::make_unique<Object>(std::move(object))) {}

Value::Value(const Value& other) {
    std::visit(
        [this](const auto& held) {
            using Held = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<Held, std::unique_ptr<Array>> ||
                          std::is_same_v<Held, std::unique_ptr<Object>>) {
                content_ = std::make_unique<typename Held::element_type>(*held);
            } else {
                content_ = held;
            }
        },
        other.content_);
}

Value::Value(Value&& other) noexcept = default;

Value& Value::operator=(const Value& other) {
    if (this != &other) {
        Value copy(other);
        content_ = std::move(copy.content_);
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept = default;
Value::~Value() = default;

template <class T>
bool Value::is() const {
    return std::holds_alternative<typename Kind<T>::Stored>(content_);
}

template <class T>
const T& Value::get() const {
    JSONXX_CHECK(is<T>(), Kind<T>::isExpression);
    if constexpr (std::is_same_v<T, Array> || std::is_same_v<T, Object>) {
        return *std::get<typename Kind<T>::Stored>(content_);
    } else {
        return std::get<T>(content_);
    }
}

// -------------------------------------------------------------------------------------------------
// Array

template <class T>
bool Array::has(std::size_t i) const {
    return i < size() && values_[i].is<T>();
}

template <class T>
const T& Array::get(std::size_t i) const {
    JSONXX_CHECK(i < size(), "i < size()");
    return values_[i].get<T>();
}

Array& Array::operator<<(const Value& value) {
    values_.push_back(value);
    return *this;
}

Array& Array::operator<<(Value&& value) {
    values_.push_back(std::move(value));
    return *this;
}

// -------------------------------------------------------------------------------------------------
// Object

Object::Object(const Object& other) : members_(other.members_) {}

Object::Object(Object&& other) noexcept : members_(std::move(other.members_)) {
    other.pendingKey_.clear();
}

Object& Object::operator=(const Object& other) {
    if (this != &other) {
        Map copy(other.members_);
        members_.swap(copy);
        pendingKey_.clear();
    }
    return *this;
}

Object& Object::operator=(Object&& other) noexcept {
    if (this != &other) {
        members_ = std::move(other.members_);
        pendingKey_.clear();
        other.pendingKey_.clear();
    }
    return *this;
}

bool Object::parse(std::istream& input) {
    const std::string text((std::istreambuf_iterator<char>(input)),
                           std::istreambuf_iterator<char>());
    return parse(text);
}

bool Object::parse(const std::string& text) {
    members_.clear();
    pendingKey_.clear();
    return Parser(text).parseTopObject(*this);
}

template <class T>
bool Object::has(const String& key) const {
    const auto found = members_.find(key);
    return found != members_.end() && found->second.is<T>();
}

template <class T>
const T& Object::get(const String& key) const {
    JSONXX_CHECK(has<T>(key), "has<T>(key)");
    return members_.find(key)->second.get<T>();
}

Object& Object::operator<<(const Value& value) {
    if (pendingKey_.empty()) {
        JSONXX_CHECK(value.is<String>(), "is<String>()");
        pendingKey_ = value.get<String>();
    } else {
        members_[pendingKey_] = value;
        pendingKey_.clear();
    }
    return *this;
}

Object& Object::operator<<(Value&& value) {
    if (pendingKey_.empty()) {
        JSONXX_CHECK(value.is<String>(), "is<String>()");
        pendingKey_ = value.get<String>();
    } else {
        members_[pendingKey_] = std::move(value);
        pendingKey_.clear();
    }
    return *this;
}

void Object::set(const String& key, Value value) {
    members_[key] = std::move(value);
}

std::string Object::json() const {
    std::string out;
    appendObject(out, *this, 0, nullptr);
    replaceTrailingComma(out, 0);
    return out;
}

std::string quoted(const String& text) {
    std::string out;
    appendQuoted(out, text);
    return out;
}

// -------------------------------------------------------------------------------------------------
// The kinds typed access is made for.

#define JSONXX_INSTANTIATE(T)                           \
    template bool Value::is<T>() const;                 \
    template const T& Value::get<T>() const;            \
    template bool Array::has<T>(std::size_t) const;     \
    template const T& Array::get<T>(std::size_t) const; \
    template bool Object::has<T>(const String&) const;  \
    template const T& Object::get<T>(const String&) const;

JSONXX_INSTANTIATE(String)
JSONXX_INSTANTIATE(Number)
JSONXX_INSTANTIATE(Boolean)
JSONXX_INSTANTIATE(Null)
JSONXX_INSTANTIATE(Array)
JSONXX_INSTANTIATE(Object)

#undef JSONXX_INSTANTIATE
#undef JSONXX_CHECK

}  // namespace jsonxx
