// The XML input path of a sign request: the document as base64, decoded, parsed by the host's
// hardened parser, its two elements looked up and signed with a test key. Failures are the
// error model's; nothing of a local file ever reaches the signed document.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base64.h"
#include "baseexception.h"
#include "fuzzsigning.h"
#include "xmlsigner.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsigning::prepare();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string document(reinterpret_cast<const char*>(data), size);
    try {
        const std::string signedDocument = XMLSigner::getInstance().sign(Base64::encode(document));
        fuzzsigning::checkNoLocalContent(Base64::decode(signedDocument), {document});
    } catch (const BaseException&) {
    }
    return 0;
}
