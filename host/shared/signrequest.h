#pragma once

#include "jsonxx.h"

// A request of type "sign": checks its form, selects the certificate of the user it names and
// signs its XML documents in order.
class SignRequest {
public:
    // The request object stays owned by the caller and must outlive this object. Signing
    // takes each document's text out of it.
    explicit SignRequest(jsonxx::Object& request);

    // Throws InvalidArgumentException at the first fault of the request's form.
    void validate() const;
    // Adds the certificate members and "signed_data" to the response. Failures are thrown as
    // BaseExceptions; no signed document is added then.
    void handle(jsonxx::Object& response);

private:
    jsonxx::Object& request;
};
