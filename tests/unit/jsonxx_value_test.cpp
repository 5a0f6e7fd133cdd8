/*
 * Checks jsonxx values apart from parsing and writing: the kind each constructor gives, has and
 * get on objects and arrays, and building objects by alternating keys and values with <<. It also
 * checks that copies are deep and drop a pending key, and that a failed precondition check aborts
 * with a [JSONXX] line.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "jsonxx.h"

namespace {

using jsonxx::Array;
using jsonxx::Boolean;
using jsonxx::Null;
using jsonxx::Number;
using jsonxx::Object;
using jsonxx::String;
using jsonxx::Value;

// Which kinds a value is, as a string of six flags: String Number Boolean Null Array Object.
std::string kinds(const Value& v) {
    // Flags follow the order above; a default-constructed Value sets none, so it gives 000000.
    std::string flags;
    for (bool is : {v.is<String>(), v.is<Number>(), v.is<Boolean>(), v.is<Null>(), v.is<Array>(),
                    v.is<Object>()}) {
        flags += is ? '1' : '0';
    }
    return flags;
}

// Every integer and floating type, size_t included, becomes a Number; a C string becomes a String,
// and bool stays a Boolean.
TEST(JsonxxValue, ConstructionGivesTheKind) {
    EXPECT_EQ(kinds(Value("text")), "100000");
    EXPECT_EQ(kinds(Value(std::string("text"))), "100000");
    EXPECT_EQ(kinds(Value(1)), "010000");
    EXPECT_EQ(kinds(Value(1u)), "010000");
    EXPECT_EQ(kinds(Value(-1L)), "010000");
    EXPECT_EQ(kinds(Value(std::size_t{1})), "010000");
    EXPECT_EQ(kinds(Value(1.5f)), "010000");
    EXPECT_EQ(kinds(Value(1.5)), "010000");
    EXPECT_EQ(kinds(Value(true)), "001000");
    EXPECT_EQ(kinds(Value(Null())), "000100");
    EXPECT_EQ(kinds(Value(Array())), "000010");
    EXPECT_EQ(kinds(Value(Object())), "000001");
    EXPECT_EQ(kinds(Value()), "000000");
    EXPECT_EQ(Value(std::size_t{42}).get<Number>(), 42);
    EXPECT_EQ(Value(false).get<Boolean>(), false);
}

TEST(JsonxxValue, HasTestsPresenceAndKind) {
    Object o;
    ASSERT_TRUE(o.parse(R"({"n":5,"s":"5","a":["x",{}],"o":{}})"));
    EXPECT_FALSE(o.has<String>("n"));
    EXPECT_TRUE(o.has<Number>("n"));
    EXPECT_FALSE(o.has<Number>("s"));
    EXPECT_TRUE(o.has<String>("s"));
    EXPECT_FALSE(o.has<String>("missing"));
    EXPECT_TRUE(o.has<Array>("a"));
    EXPECT_TRUE(o.has<Object>("o"));
    EXPECT_FALSE(o.has<Array>("o"));
    const Array& a = o.get<Array>("a");
    EXPECT_EQ(a.size(), 2u);
    EXPECT_TRUE(a.has<String>(0));
    EXPECT_FALSE(a.has<Object>(0));
    EXPECT_TRUE(a.has<Object>(1));
    // To has, an index past the end is simply absent, whereas get with that index aborts.
    EXPECT_FALSE(a.has<Object>(2));
    EXPECT_EQ(a.get<String>(0), "x");
    EXPECT_TRUE(a.get<Object>(1).empty());
}

TEST(JsonxxValue, InsertionAlternatesKeysAndValues) {
    Object o;
    o << "k" << 1 << "k"
      << "two";  // a later value replaces the earlier one
    o << ""
      << "x" << 3;  // an empty string leaves no key pending
    EXPECT_EQ(o.size(), 2u);
    EXPECT_EQ(o.get<String>("k"), "two");
    EXPECT_EQ(o.get<Number>("x"), 3);
    // set accepts the empty key that << would skip.
    o.set("", Null());
    EXPECT_TRUE(o.has<Null>(""));
}

// A copy carries the members but not the key awaiting a value, so the next << on the copy starts a
// new key.
TEST(JsonxxValue, CopiesAreDeepAndStartWithoutPendingKey) {
    Object inner;
    inner << "leaf" << 1;
    Array list;
    list << inner;
    Object original;
    original << "list" << list << "pending";

    Object copy(original);
    copy << "k" << 2;  // "k" is a key here, not the pending key's value
    EXPECT_TRUE(copy.has<Number>("k"));
    EXPECT_FALSE(original.has<Number>("k"));
    original << 3;  // the original still has its pending key
    EXPECT_TRUE(original.has<Number>("pending"));
    EXPECT_FALSE(copy.has<Number>("pending"));

    Object assigned;
    assigned = original;
    Value value(original);
    const Value valueCopy = value;
    value = Value("replaced");
    // Emptying the original and replacing value must leave assigned and valueCopy intact, which
    // shows that both copies own their nested array and object.
    original = Object();
    for (const Object* o : {static_cast<const Object*>(&assigned), &valueCopy.get<Object>()}) {
        ASSERT_TRUE(o->has<Array>("list"));
        EXPECT_EQ(o->get<Array>("list").get<Object>(0).get<Number>("leaf"), 1);
    }
    EXPECT_TRUE(original.empty());
}

// Each failed check prints the expression, the jsonxx.cpp source location and an arrow before
// aborting. The DeathTest suffix makes gtest run these tests first.
TEST(JsonxxDeathTest, FailedChecksAbortWithTheJsonxxLine) {
    Object o;
    ASSERT_TRUE(o.parse(R"({"s":"5","a":[1]})"));
    EXPECT_DEATH(o.get<Number>("s"),
                 "\\[JSONXX\\] expression 'has<T>\\(key\\)' failed at .*jsonxx\\.cpp:[0-9]+ -> ");
    EXPECT_DEATH(o.get<String>("missing"), "\\[JSONXX\\] expression 'has<T>\\(key\\)' failed");
    EXPECT_DEATH(o.get<Array>("a").get<Number>(1),
                 "\\[JSONXX\\] expression 'i < size\\(\\)' failed at .*jsonxx\\.cpp:[0-9]+ -> ");
    EXPECT_DEATH(o.get<Array>("a").get<String>(0),
                 "\\[JSONXX\\] expression 'is<String>\\(\\)' failed");
    EXPECT_DEATH(Value(1).get<Object>(), "\\[JSONXX\\] expression 'is<Object>\\(\\)' failed");
    // With no key pending, the number arrives where a key is expected and fails the String check.
    EXPECT_DEATH(o << 1, "\\[JSONXX\\] expression 'is<String>\\(\\)' failed");
}

}  // namespace
