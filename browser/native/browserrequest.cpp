/*
 * Turns the extension's request text into a BrowserRequest. The request needs a numeric id and
 * string url and message members; any other members are ignored.
 */
#include "browserrequest.h"

#include "invalidargumentexception.h"

namespace {

constexpr const char* malformedMessage = "Malformed message from the browser extension";

}  // namespace

// A parse failure or a member that is missing or of another kind throws InvalidArgumentException.
BrowserRequest BrowserRequest::parse(const std::string& text) {
    jsonxx::Object object;
    if (!object.parse(text) || !object.has<jsonxx::Number>("id") ||
        !object.has<jsonxx::String>("url") || !object.has<jsonxx::String>("message")) {
        throw InvalidArgumentException(malformedMessage);
    }
    return {object.get<jsonxx::Number>("id"), object.get<jsonxx::String>("url"),
            object.get<jsonxx::String>("message")};
}

// Never throws. A malformed text or a non-numeric id gives null, so an error answer can still be
// sent.
jsonxx::Value BrowserRequest::idOf(const std::string& text) {
    jsonxx::Object object;
    if (object.parse(text) && object.has<jsonxx::Number>("id")) {
        return object.get<jsonxx::Number>("id");
    }
    return jsonxx::Null();
}
