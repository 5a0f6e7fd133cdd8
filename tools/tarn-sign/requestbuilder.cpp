/*
 * Assembles the host's JSON requests from a CommandLine that it only refers to, so that line must
 * outlive the builder. Every request starts from withSettings, which adds verbose and idle_timeout
 * only when they were given.
 */
#include "requestbuilder.h"

#include "base64.h"
#include "filepath.h"

jsonxx::Object RequestBuilder::withSettings(const std::string& type) const {
    jsonxx::Object request;
    request << "type" << type;
    if (line.verbose)
        request << "verbose"
                << "ON";
    if (line.idleTimeoutMs) request << "idle_timeout" << *line.idleTimeoutMs;
    return request;
}

jsonxx::Object RequestBuilder::userDetails() const {
    jsonxx::Array akis;
    for (const std::string& aki : line.akis) akis << aki;
    jsonxx::Object details;
    // Missing details are sent as empty strings, so version with only --aki still sends all four
    // keys.
    details << "name" << line.name.value_or("");
    details << "email" << line.email.value_or("");
    details << "abn" << line.abn.value_or("");
    details << "aki" << akis;
    return details;
}

// With user details, the client also asks which token holds the certificate's key.
jsonxx::Object RequestBuilder::version() const {
    jsonxx::Object request = withSettings("version");
    if (line.hasUserDetails()) request << "user_details" << userDetails() << "cert_token" << true;
    return request;
}

jsonxx::Object RequestBuilder::sign(const std::vector<std::string>& documents) const {
    jsonxx::Object request = withSettings("sign");
    request << "user_details" << userDetails() << "cert_token" << true;
    if (line.algorithm) request << "signature_algorithm" << *line.algorithm;
    jsonxx::Array data;
    // documents must match line.files index by index. For example, the bytes of "/tmp/a.xml" go
    // out Base64-encoded with the id "a.xml".
    for (std::size_t i = 0; i < documents.size(); ++i) {
        jsonxx::Object document;
        document << "data" << Base64::encode(documents[i]);
        document << "id" << filepath::baseName(line.files[i]);
        data << document;
    }
    request << "xml_data" << data;
    return request;
}
