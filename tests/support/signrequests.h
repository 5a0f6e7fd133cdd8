#pragma once

#include <string>
#include <vector>

#include "jsonxx.h"
#include "testcertificates.h"

// Sign requests of the tests.
namespace signrequests {

// A sign request for the documents whose user details select the certificate issued for
// spec by the CA of its authority key identifier (name, first e-mail name, ABN, that key
// identifier).
jsonxx::Object forCertificate(const CertificateSpec& spec, const std::vector<std::string>& xmls);

}  // namespace signrequests
