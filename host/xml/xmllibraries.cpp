#include "xmllibraries.h"

#include <xalanc/XPath/XPathEvaluator.hpp>
#include <xalanc/XalanTransformer/XalanTransformer.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xsec/utils/XSECPlatformUtils.hpp>

XERCES_CPP_NAMESPACE_USE

XMLLibraries::XMLLibraries() {
    XMLPlatformUtils::Initialize(XMLUni::fgXercescDefaultLocale, nullptr, nullptr, nullptr);
    try {
        xalanc::XPathEvaluator::initialize(xalanc::XalanMemMgrs::getDefaultXercesMemMgr());
        xalanc::XalanTransformer::initialize(xalanc::XalanMemMgrs::getDefaultXercesMemMgr());
        XSECPlatformUtils::Initialise();
    } catch (...) {
        XMLPlatformUtils::Terminate();
        throw;
    }
}

XMLLibraries::~XMLLibraries() {
    XSECPlatformUtils::Terminate();
    xalanc::XalanTransformer::terminate();
    xalanc::XPathEvaluator::terminate();
    XMLPlatformUtils::Terminate();
}
