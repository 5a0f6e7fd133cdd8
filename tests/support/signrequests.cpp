/*
 * Builds the JSON sign requests the tests send: each XML document goes Base64-encoded under "data"
 * in "xml_data", and the signer's details go under "user_details". forCertificate derives those
 * details from a CertificateSpec, so the request selects the certificate the default test CA
 * issued for it.
 */
#include "signrequests.h"

#include "base64.h"
#include "signerdetails.h"

namespace signrequests {

jsonxx::Object sign(const jsonxx::Object& details, const std::vector<std::string>& xmls,
                    const std::string& algorithm) {
    jsonxx::Array documents;
    for (const std::string& xml : xmls) {
        jsonxx::Object document;
        document << "data" << Base64::encode(xml);
        documents << document;
    }
    jsonxx::Object request;
    request << "type"
            << "sign"
            << "user_details" << details << "xml_data" << documents;
    // The member is left out entirely for "", rather than being sent empty.
    if (!algorithm.empty()) request << "signature_algorithm" << algorithm;
    return request;
}

jsonxx::Object forCertificate(const CertificateSpec& spec, const std::vector<std::string>& xmls) {
    // Missing spec fields become "": no common name gives name "", and no e-mail alternative names
    // gives email "". signerDetails always uses the default CA's AKI, whatever spec.aki holds.
    return sign(signerDetails(spec.commonName.value_or(""),
                              spec.emailAltNames.empty() ? std::string() : spec.emailAltNames[0],
                              spec.abn.value_or("")),
                xmls);
}

}  // namespace signrequests
