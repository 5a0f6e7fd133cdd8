#pragma once

#include <string>

#include "jsonxx.h"
#include "testcertificates.h"

// The "user_details" of a request for a signer whose certificate the default test CA issued.
inline jsonxx::Object signerDetails(const std::string& name, const std::string& email,
                                    const std::string& abn) {
    jsonxx::Array aki;
    aki << hexText(defaultAki());
    jsonxx::Object details;
    details << "name" << name << "email" << email << "abn" << abn << "aki" << aki;
    return details;
}
