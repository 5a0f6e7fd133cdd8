#include "userdetails.h"

#include "invalidargumentexception.h"

namespace {

const std::string& requiredString(const jsonxx::Object& object, const std::string& key,
                                  const char* message) {
    if (!object.has<jsonxx::String>(key)) {
        throw InvalidArgumentException(message);
    }
    return object.get<jsonxx::String>(key);
}

}  // namespace

UserDetails UserDetails::fromJson(const jsonxx::Object& userDetails) {
    UserDetails details;
    details.name =
        requiredString(userDetails, "name", "Name is missing from the signing request message");
    details.email =
        requiredString(userDetails, "email", "Email is missing from the signing request message");
    details.abn =
        requiredString(userDetails, "abn", "ABN is missing from the signing request message");
    const char akiMissing[] = "AKI list is missing from the signing request message";
    if (!userDetails.has<jsonxx::Array>("aki")) {
        throw InvalidArgumentException(akiMissing);
    }
    const jsonxx::Array& aki = userDetails.get<jsonxx::Array>("aki");
    for (std::size_t i = 0; i < aki.size(); ++i) {
        if (!aki.has<jsonxx::String>(i)) {
            throw InvalidArgumentException(akiMissing);
        }
        details.aki.push_back(aki.get<jsonxx::String>(i));
    }
    return details;
}

bool UserDetails::operator==(const UserDetails& other) const {
    return name == other.name && email == other.email && abn == other.abn && aki == other.aki;
}
