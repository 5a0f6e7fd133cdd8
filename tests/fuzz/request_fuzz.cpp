// Whole requests through the host's request handler, the way the main loop runs them: a
// malformed request leaves as InvalidArgumentException, every other outcome is a response
// whose text reads back as JSON; nothing of a local file ever reaches a response.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsigning::prepare();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Settings settings;
    std::string response;
    try {
        RequestHandler handler(std::string(reinterpret_cast<const char*>(data), size), settings);
        response = handler.handleRequest().json();
    } catch (const InvalidArgumentException&) {
        return 0;
    }
    jsonxx::Object parsed;
    if (!parsed.parse(response) || !parsed.has<jsonxx::String>("result")) std::abort();
    fuzzsigning::checkNoLocalContent(response);
    if (parsed.has<jsonxx::Array>("signed_data")) {
        const jsonxx::Array& documents = parsed.get<jsonxx::Array>("signed_data");
        for (std::size_t i = 0; i < documents.size(); ++i) {
            if (!documents.has<jsonxx::String>(i)) std::abort();
            fuzzsigning::checkNoLocalContent(Base64::decode(documents.get<jsonxx::String>(i)));
        }
    }
    return 0;
}
