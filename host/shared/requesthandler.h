#pragma once

#include <string>

#include "jsonxx.h"

// Turns one request message into one response object: parses it, applies the request's
// settings, dispatches on its type and answers ordinary failures with error members.
// Malformed requests leave as InvalidArgumentException for the main loop to answer.
class RequestHandler {
public:
    explicit RequestHandler(std::string message);
    jsonxx::Object handleRequest();

private:
    void dispatch();
    void applySettings();
    void handleVersionRequest();
    void addDefaultResult();

    std::string message;
    jsonxx::Object request;
    jsonxx::Object response;
};
