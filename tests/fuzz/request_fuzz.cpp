// Whole requests through the host's request handler, the way the main loop runs them: a
// malformed request leaves as InvalidArgumentException, every other outcome is a response
// whose text reads back as JSON; nothing of a local file ever reaches a response.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base64.h"
#include "fuzzsigning.h"
#include "invalidargumentexception.h"
#include "irequestsettings.h"
#include "jsonxx.h"
#include "requesthandler.h"

namespace {

class Settings : public IRequestSettings {
public:
    void applyVerbose(const std::string&) override {}
    void applyIdleTimeout(double) override {}
};

// The request's text and the documents it carries.
std::vector<std::string> carriedTexts(const std::string& message) {
    std::vector<std::string> texts{message};
    jsonxx::Object request;
    if (!request.parse(message) || !request.has<jsonxx::Array>("xml_data")) return texts;
    const jsonxx::Array& documents = request.get<jsonxx::Array>("xml_data");
    for (std::size_t i = 0; i < documents.size(); ++i) {
        if (documents.has<jsonxx::String>(i))
            texts.push_back(Base64::decode(documents.get<jsonxx::String>(i)));
    }
    return texts;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsigning::prepare();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Settings settings;
    std::string response;
    const std::string message(reinterpret_cast<const char*>(data), size);
    try {
        RequestHandler handler(message, settings);
        response = handler.handleRequest().json();
    } catch (const InvalidArgumentException&) {
        return 0;
    }
    jsonxx::Object parsed;
    if (!parsed.parse(response) || !parsed.has<jsonxx::String>("result")) std::abort();
    const std::vector<std::string> carried = carriedTexts(message);
    fuzzsigning::checkNoLocalContent(response, carried);
    if (parsed.has<jsonxx::Array>("signed_data")) {
        const jsonxx::Array& documents = parsed.get<jsonxx::Array>("signed_data");
        for (std::size_t i = 0; i < documents.size(); ++i) {
            if (!documents.has<jsonxx::String>(i)) std::abort();
            fuzzsigning::checkNoLocalContent(Base64::decode(documents.get<jsonxx::String>(i)),
                                             carried);
        }
    }
    return 0;
}
