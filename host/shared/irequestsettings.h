#pragma once

#include <string>

// Where the settings a request carries go: the layer that owns logging and the wait for
// requests implements this and hands it to the request handler, which applies each request's
// settings through it before the request is dispatched.
class IRequestSettings {
public:
    virtual ~IRequestSettings() = default;
    // The request's "verbose" text, or "" when it has none.
    virtual void applyVerbose(const std::string& verbose) = 0;
    // The request's "idle_timeout" in milliseconds, when it has a number there.
    virtual void applyIdleTimeout(double milliseconds) = 0;
};
