#include "signrequests.h"

#include "base64.h"
#include "signerdetails.h"

namespace signrequests {

jsonxx::Object forCertificate(const CertificateSpec& spec, const std::vector<std::string>& xmls) {
    jsonxx::Array documents;
    for (const std::string& xml : xmls) {
        jsonxx::Object document;
        document << "data" << Base64::encode(xml);
        documents << document;
    }
    jsonxx::Object request;
    request << "type"
            << "sign"
            << "user_details"
            << signerDetails(spec.commonName.value_or(""),
                             spec.emailAltNames.empty() ? std::string() : spec.emailAltNames[0],
                             spec.abn.value_or(""))
            << "xml_data" << documents;
    return request;
}

}  // namespace signrequests
