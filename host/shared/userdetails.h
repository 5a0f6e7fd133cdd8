#pragma once

#include <string>
#include <vector>

#include "jsonxx.h"

// The user whose signing certificate a request asks for: the "user_details" of a request.
struct UserDetails {
    std::string name;
    std::string email;
    std::string abn;
    std::vector<std::string> aki;

    // The form a sign request must have: "name", "email" and "abn" strings and "aki" an
    // array. Throws InvalidArgumentException naming the first member, in that order, that is
    // missing or of another kind.
    static void checkMembers(const jsonxx::Object& userDetails);
    // Reads "name", "email" and "abn" (strings) and "aki" (an array of strings). Throws
    // InvalidUserDetailsException naming the first member that is missing or of another kind;
    // an "aki" element that is not a string counts as a missing AKI list.
    static UserDetails fromJson(const jsonxx::Object& userDetails);

    bool operator==(const UserDetails& other) const;
    bool operator!=(const UserDetails& other) const { return !(*this == other); }
};
