/*
 * Handles a single message: dispatch parses it, hands its verbose and idle timeout settings to
 * IRequestSettings, then answers a version request itself or passes a sign request to SignRequest.
 * handleRequest turns thrown BaseExceptions into result, error_code and error_message members and
 * finally adds result "ok" when no result was set.
 */
#include "requesthandler.h"

#include <log4cplus/loggingmacros.h>

#include "asciicase.h"
#include "baseexception.h"
#include "certificatedetails.h"
#include "hostloggers.h"
#include "invalidargumentexception.h"
#include "signrequest.h"
#include "systeminfo.h"
#include "versioninfo.h"

namespace {

constexpr auto logger = hostloggers::requestHandler;

}  // namespace

RequestHandler::RequestHandler(std::string message, IRequestSettings& settings)
    : message(std::move(message)), settings(settings) {}

jsonxx::Object RequestHandler::handleRequest() {
    try {
        dispatch();
    } catch (const InvalidArgumentException&) {
        throw;
    } catch (const BaseException& e) {
        response << "result"
                 << "error";
        response << "error_code" << e.getErrorCode();
        response << "error_message" << e.getErrorMessage();
    }
    addDefaultResult();
    // The handler ends with the request: its response moves out rather than being copied.
    return std::move(response);
}

void RequestHandler::dispatch() {
    if (!request.parse(message)) throw InvalidArgumentException("Failed to parse request message");
    if (!request.has<jsonxx::String>("type")) {
        throw InvalidArgumentException("Request type is missing from the request message");
    }
    // Settings are applied only once the message parses and has a string type, and before the
    // type's value is checked, so a request of unknown type still changes the settings.
    applySettings();

    // The type is matched without regard to ASCII case, so "SIGN" is a sign request.
    const std::string type = asciicase::toLower(request.get<jsonxx::String>("type"));
    LOG4CPLUS_INFO(logger(), "Request type = " << type);
    if (type == "version") {
        handleVersionRequest();
    } else if (type == "sign") {
        SignRequest signRequest(request);
        signRequest.validate();
        signRequest.handle(response);
    } else {
        throw InvalidArgumentException("Unknown request type");
    }
}

void RequestHandler::applySettings() {
    const std::string verbose =
        request.has<jsonxx::String>("verbose") ? request.get<jsonxx::String>("verbose") : "";
    // The verbosity is applied before the message is logged, so the new level decides whether the
    // debug line below appears.
    settings.applyVerbose(verbose);
    LOG4CPLUS_DEBUG(logger(), "Request message = " << message);
    // The parsed request holds all of it from here on.
    std::string().swap(message);

    if (request.has<jsonxx::Number>("idle_timeout")) {
        const double timeout = request.get<jsonxx::Number>("idle_timeout");
        LOG4CPLUS_INFO(logger(), "Setting idle timeout = " << timeout);
        settings.applyIdleTimeout(timeout);
    }
}

void RequestHandler::handleVersionRequest() {
    response << "major" << versioninfo::major;
    response << "minor" << versioninfo::minor;
    response << "release" << versioninfo::release;
    response << "build" << versioninfo::build;
    response << "version" << versioninfo::fullVersion();
    response << "os" << systeminfo::osVersion();
    response << "os_type" << systeminfo::osType();
    response << "install_location" << systeminfo::installLocation();
    // Certificate members are added only when "user_details" is an object; anything else there is
    // ignored.
    if (request.has<jsonxx::Object>("user_details")) {
        CertificateDetails::addToResponse(request.get<jsonxx::Object>("user_details"), response,
                                          CertificateDetails::tokenRequested(request));
    }
}

void RequestHandler::addDefaultResult() {
    // An error result set earlier is kept; only an absent result becomes "ok".
    if (!response.has<jsonxx::String>("result"))
        response << "result"
                 << "ok";
}
