// The host's JSON values: an in-memory model (objects, arrays, strings, numbers, booleans, null),
// a lenient parser that reads one object, typed access with checked preconditions, an insertion
// operator for building objects and a writer with one fixed text layout.
//
// Strings are byte strings: nothing here checks or converts character encodings.
//
// Typed access: `has<T>` tests, `get<T>` reads and checks its precondition. A failed check writes
// "[JSONXX] expression '...' failed at FILE:LINE -> " to standard error and aborts the process; it
// is a programming error, so callers always test with `has<T>` (or `is<T>`) before `get<T>`.
// T is one of String, Number, Boolean, Null, Array, Object.
#pragma once

#include <cstddef>
#include <istream>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace jsonxx {

using String = std::string;
using Number = double;
using Boolean = bool;
struct Null {};

class Array;
class Object;

// One value of any kind. A default-constructed value has no kind yet; it is written as "null"
// and none of the `is<T>` tests holds for it.
class Value {
public:
    Value() = default;
    Value(const char* text);
    Value(String text);
    // Every arithmetic type but bool is a Number.
    template <class T,
              std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>, int> = 0>
    Value(T number) : content_(static_cast<Number>(number)) {}
    Value(Boolean flag);
    Value(Null);
    Value(Array array);
    Value(Object object);

    Value(const Value& other);
    Value(Value&& other) noexcept;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value();

    template <class T>
    bool is() const;
    template <class T>
    const T& get() const;
    // The same, to change the content (or move it out).
    template <class T>
    T& get() {
        return const_cast<T&>(static_cast<const Value*>(this)->get<T>());
    }

private:
    using Content = std::variant<std::monostate, Number, String, Boolean, Null,
                                 std::unique_ptr<Array>, std::unique_ptr<Object>>;
    Content content_;
};

// An ordered sequence of values.
class Array {
public:
    std::size_t size() const { return values_.size(); }
    bool empty() const { return values_.empty(); }
    const std::vector<Value>& values() const { return values_; }

    template <class T>
    bool has(std::size_t i) const;
    // Checks "i < size()", then the element's kind.
    template <class T>
    const T& get(std::size_t i) const;
    template <class T>
    T& get(std::size_t i) {
        return const_cast<T&>(static_cast<const Array*>(this)->get<T>(i));
    }

    // Appends a copy of the value.
    Array& operator<<(const Value& value);
    Array& operator<<(Value&& value);

private:
    std::vector<Value> values_;
};

// A map from key to value, kept (and written) in ascending byte order of the keys.
class Object {
public:
    using Map = std::map<String, Value>;

    Object() = default;
    // A copy holds the same members and starts without a pending key.
    Object(const Object& other);
    Object(Object&& other) noexcept;
    Object& operator=(const Object& other);
    Object& operator=(Object&& other) noexcept;
    ~Object() = default;

    // Empties the object and reads one object from the text (see jsonxx.cpp for the accepted
    // forms). Returns false when the text is not an object; the members read before the failure
    // may remain. The stream is read to its end; text after the closing brace is ignored.
    bool parse(std::istream& input);
    bool parse(const std::string& text);

    std::size_t size() const { return members_.size(); }
    bool empty() const { return members_.empty(); }
    const Map& kv_map() const { return members_; }

    template <class T>
    bool has(const String& key) const;
    // Checks "has<T>(key)".
    template <class T>
    const T& get(const String& key) const;
    template <class T>
    T& get(const String& key) {
        return const_cast<T&>(static_cast<const Object*>(this)->get<T>(key));
    }

    // Insertion alternates keys and values. With no key pending the value must be a String
    // (checked: "is<String>()") and becomes the pending key (an empty string leaves none
    // pending). With a key pending the value is stored under it, replacing any earlier value.
    Object& operator<<(const Value& value);
    Object& operator<<(Value&& value);

    // Stores the value under the key (any key, the empty one included), replacing any earlier
    // value. Leaves the pending key alone.
    void set(const String& key, Value value);

    // The object's text in the fixed layout: one member per line, tab indentation, keys in
    // byte order, "\/" for slashes, 16 significant digits for numbers; see jsonxx.cpp.
    std::string json() const;

private:
    Map members_;
    String pendingKey_;
};

// A string's text as the writer writes it: in double quotes, with the writer's escapes.
std::string quoted(const String& text);

}  // namespace jsonxx
