#pragma once

#include <string>
#include <vector>

#include "jsonxx.h"
#include "testcertificates.h"

// Sign requests of the tests.
namespace signrequests {

// A sign request for the documents (XML texts) with the user details, and the algorithm unless
// it is "".
jsonxx::Object sign(const jsonxx::Object& details, const std::vector<std::string>& xmls,
                    const std::string& algorithm = "");

// A sign request for the documents whose user details select the certificate the default
// test CA issued for spec (its name, first e-mail name and ABN).
jsonxx::Object forCertificate(const CertificateSpec& spec, const std::vector<std::string>& xmls);

}  // namespace signrequests
