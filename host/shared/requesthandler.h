#pragma once

#include <string>

#include "irequestsettings.h"
#include "jsonxx.h"

// Turns one request message into one response object: parses it, applies the request's
// settings, dispatches on its type and answers ordinary failures with error members.
// Malformed requests leave as InvalidArgumentException for the main loop to answer.
class RequestHandler {
public:
    // The settings of the request are applied through settings, which must outlive the handler.
    RequestHandler(std::string message, IRequestSettings& settings);
    jsonxx::Object handleRequest();

private:
    void dispatch();
    void applySettings();
    void handleVersionRequest();
    void addDefaultResult();

    std::string message;
    IRequestSettings& settings;
    jsonxx::Object request;
    jsonxx::Object response;
};
