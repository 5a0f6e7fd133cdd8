#include "signrequests.h"

#include "base64.h"

namespace signrequests {

jsonxx::Object forCertificate(const CertificateSpec& spec, const std::vector<std::string>& xmls) {
    jsonxx::Array aki;
    aki << hexText(spec.aki.value_or(defaultAki()));
    jsonxx::Object details;
    details << "name" << spec.commonName.value_or("") << "email"
            << (spec.emailAltNames.empty() ? std::string() : spec.emailAltNames[0]) << "abn"
            << spec.abn.value_or("") << "aki" << aki;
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
    return request;
}

}  // namespace signrequests
