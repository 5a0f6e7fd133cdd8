#pragma once

#include <string>

#include "jsonxx.h"

// One request as the extension's background script sends it to the native program:
// {"id": number, "url": the sender's address as the browser reports it, "message": the
// page's request text}.
struct BrowserRequest {
    jsonxx::Value id;
    std::string url;
    std::string message;

    // Reads one message; throws InvalidArgumentException when it is not such an object.
    static BrowserRequest parse(const std::string& text);
    // The id of a message, when it has one that answers can carry; null otherwise.
    static jsonxx::Value idOf(const std::string& text);
};
