#pragma once

#include <string>

// Independent checks of signed XML with the xmlsec1 command-line tool.
namespace xmlsecverify {

struct Outcome {
    bool verified = false;
    std::string output;  // what xmlsec1 printed, for failure messages
};

// Verifies the signature number `index` (1-based, in document order) of the XML file,
// trusting only the CA certificate in caPem (X.509 data in the signature supplies the key).
Outcome verifySignature(const std::string& xmlPath, const std::string& caPem, int index);

}  // namespace xmlsecverify
