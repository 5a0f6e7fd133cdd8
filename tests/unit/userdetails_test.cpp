/*
 * Tests UserDetails::fromJson, which reads the strings name, email and abn and the string array
 * aki from a jsonxx object, and checkMembers, the form check. Members are checked in the order
 * name, email, abn, aki, and the first one that is missing or of the wrong kind picks the message.
 * fromJson throws InvalidUserDetailsException with code 101, while checkMembers throws
 * InvalidArgumentException and does not look at the types of aki's elements.
 */
#include "userdetails.h"

#include <gtest/gtest.h>

#include <string>

#include "invalidargumentexception.h"
#include "invaliduserdetailsexception.h"

namespace {

// A text that fails to parse is reported, and the empty object is still returned so the case goes
// on.
jsonxx::Object parse(const std::string& text) {
    jsonxx::Object object;
    EXPECT_TRUE(object.parse(text)) << text;
    return object;
}

// Values are kept exactly, including case, and unknown members are ignored.
TEST(UserDetails, ReadsAllFourMembers) {
    const UserDetails details = UserDetails::fromJson(
        parse(R"({"name":"Jo Citizen","email":"Jo@Example.com","abn":"123","aki":["AB","cd"],)"
              R"("other":1})"));
    EXPECT_EQ(details.name, "Jo Citizen");
    EXPECT_EQ(details.email, "Jo@Example.com");
    EXPECT_EQ(details.abn, "123");
    EXPECT_EQ(details.aki, (std::vector<std::string>{"AB", "cd"}));
}

TEST(UserDetails, EmptyTextsAndEmptyListAreValid) {
    const UserDetails details =
        UserDetails::fromJson(parse(R"({"name":"","email":"","abn":"","aki":[]})"));
    // Empty strings and an empty list compare equal to a default UserDetails.
    EXPECT_EQ(details, UserDetails());
}

TEST(UserDetails, MissingOrWrongKindNamesTheFirstFaultyMember) {
    const std::string name = "Name is missing from the signing request message";
    const std::string email = "Email is missing from the signing request message";
    const std::string abn = "ABN is missing from the signing request message";
    const std::string aki = "AKI list is missing from the signing request message";
    // The last case has every member wrong, and only name is reported.
    const struct {
        std::string json;
        std::string message;
    } cases[] = {
        {R"({})", name},
        {R"({"email":"e","abn":"a","aki":[]})", name},
        {R"({"name":5,"email":"e","abn":"a","aki":[]})", name},
        {R"({"name":null,"email":"e","abn":"a","aki":[]})", name},
        {R"({"name":["n"],"email":"e","abn":"a","aki":[]})", name},
        {R"({"name":"n","abn":"a","aki":[]})", email},
        {R"({"name":"n","email":true,"abn":"a","aki":[]})", email},
        {R"({"name":"n","email":"e","aki":[]})", abn},
        {R"({"name":"n","email":"e","abn":{},"aki":[]})", abn},
        {R"({"name":"n","email":"e","abn":"a"})", aki},
        {R"({"name":"n","email":"e","abn":"a","aki":"ab"})", aki},
        {R"({"name":"n","email":"e","abn":"a","aki":{}})", aki},
        {R"({"name":"n","email":"e","abn":"a","aki":[5]})", aki},
        {R"({"name":"n","email":"e","abn":"a","aki":["ab",null]})", aki},
        {R"({"name":"n","email":"e","abn":"a","aki":["ab",["cd"]]})", aki},
        {R"({"name":1,"email":2,"abn":3,"aki":4})", name},
    };
    for (const auto& c : cases) {
        // Answered like any failure of a request: the host goes on serving.
        try {
            UserDetails::fromJson(parse(c.json));
            ADD_FAILURE() << "no exception for " << c.json;
        } catch (const InvalidUserDetailsException& e) {
            EXPECT_EQ(e.getErrorCode(), 101) << c.json;
            EXPECT_EQ(e.getErrorMessage(), c.message) << c.json;
        }
        // The form check of a sign request ends the host, and leaves the AKI list's elements
        // to the selection.
        const bool akiElement = c.message == aki && c.json.find(R"("aki":[)") != std::string::npos;
        try {
            UserDetails::checkMembers(parse(c.json));
            EXPECT_TRUE(akiElement) << "no exception for " << c.json;
        } catch (const InvalidArgumentException& e) {
            EXPECT_FALSE(akiElement) << c.json;
            EXPECT_EQ(e.getErrorMessage(), c.message) << c.json;
        }
    }
}

}  // namespace
