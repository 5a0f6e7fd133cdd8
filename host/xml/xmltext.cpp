/*
 * Converts between UTF-8 strings and the library's wide text using its transcoders.
 */
#include "xmltext.h"

#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLString.hpp>

XERCES_CPP_NAMESPACE_USE

XMLText::XMLText(const std::string& utf8) {
    TranscodeFromStr wide(reinterpret_cast<const XMLByte*>(utf8.data()), utf8.size(), "UTF-8");
    // adopt takes the buffer from the transcoder. The library's memory manager allocated it, so
    // the destructor frees it through that same manager.
    text = wide.adopt();
}

XMLText::~XMLText() {
    XMLPlatformUtils::fgMemoryManager->deallocate(text);
}

std::string XMLText::toUtf8(const XMLCh* wide) {
    if (wide == nullptr) return std::string();
    TranscodeToStr utf8(wide, "UTF-8");
    return std::string(reinterpret_cast<const char*>(utf8.str()), utf8.length());
}
