/*
 * Checks and reads the four user detail members of a request. checkMembers and fromJson share one
 * test of the members' presence and kind but report a fault as different exception types:
 * InvalidArgumentException from checkMembers, InvalidUserDetailsException from fromJson.
 */
#include "userdetails.h"

#include "invalidargumentexception.h"
#include "invaliduserdetailsexception.h"

namespace {

const char kNameMissing[] = "Name is missing from the signing request message";
const char kEmailMissing[] = "Email is missing from the signing request message";
const char kAbnMissing[] = "ABN is missing from the signing request message";
const char kAkiMissing[] = "AKI list is missing from the signing request message";

// The first of "name", "email", "abn" (strings) and "aki" (an array) that is missing or of
// another kind, as its message; none when all four are there.
const char* firstMissingMember(const jsonxx::Object& details) {
    if (!details.has<jsonxx::String>("name")) return kNameMissing;
    if (!details.has<jsonxx::String>("email")) return kEmailMissing;
    if (!details.has<jsonxx::String>("abn")) return kAbnMissing;
    if (!details.has<jsonxx::Array>("aki")) return kAkiMissing;
    return nullptr;
}

}  // namespace

void UserDetails::checkMembers(const jsonxx::Object& userDetails) {
    if (const char* missing = firstMissingMember(userDetails)) {
        throw InvalidArgumentException(missing);
    }
}

UserDetails UserDetails::fromJson(const jsonxx::Object& userDetails) {
    if (const char* missing = firstMissingMember(userDetails)) {
        throw InvalidUserDetailsException(missing);
    }
    UserDetails details;
    details.name = userDetails.get<jsonxx::String>("name");
    details.email = userDetails.get<jsonxx::String>("email");
    details.abn = userDetails.get<jsonxx::String>("abn");
    const jsonxx::Array& aki = userDetails.get<jsonxx::Array>("aki");
    // Each AKI element must be a string; any other kind is reported with the same message as a
    // missing list. An empty array is accepted.
    for (std::size_t i = 0; i < aki.size(); ++i) {
        if (!aki.has<jsonxx::String>(i)) throw InvalidUserDetailsException(kAkiMissing);
        details.aki.push_back(aki.get<jsonxx::String>(i));
    }
    return details;
}

// AKI lists compare element by element in order, so the same identifiers in another order count as
// different details and lead to a new search.
bool UserDetails::operator==(const UserDetails& other) const {
    return name == other.name && email == other.email && abn == other.abn && aki == other.aki;
}
