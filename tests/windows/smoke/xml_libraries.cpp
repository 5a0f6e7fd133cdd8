#include "xml_libraries.hpp"

#include <xercesc/util/PlatformUtils.hpp>
#include <xsec/utils/XSECPlatformUtils.hpp>

namespace tarn::wintest {

XmlLibraries::XmlLibraries() {
    xercesc::XMLPlatformUtils::Initialize();
    try {
        // No provider given: the library's default (OpenSSL) computes digests.
        XSECPlatformUtils::Initialise();
    } catch (...) {
        xercesc::XMLPlatformUtils::Terminate();
        throw;
    }
}

XmlLibraries::~XmlLibraries() {
    XSECPlatformUtils::Terminate();
    xercesc::XMLPlatformUtils::Terminate();
}

}  // namespace tarn::wintest
