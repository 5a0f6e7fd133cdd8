/*
 * Brings up Xerces-C and then XML-Security-C, and takes them down in the reverse order.
 */
#include "xmllibraries.h"

#include <xercesc/util/PlatformUtils.hpp>
#include <xsec/utils/XSECPlatformUtils.hpp>

XERCES_CPP_NAMESPACE_USE

XMLLibraries::XMLLibraries() {
    XMLPlatformUtils::Initialize(XMLUni::fgXercescDefaultLocale, nullptr, nullptr, nullptr);
    try {
        XSECPlatformUtils::Initialise();
    } catch (...) {
        // Undoes the first step, so a failed constructor leaves nothing initialised.
        XMLPlatformUtils::Terminate();
        throw;
    }
}

XMLLibraries::~XMLLibraries() {
    XSECPlatformUtils::Terminate();
    XMLPlatformUtils::Terminate();
}
