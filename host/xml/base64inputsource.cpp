/*
 * Feeds the parser decoded bytes. Each stream from makeStream wraps a Base64Reader over the shared
 * text and passes on what the reader yields, counting the bytes for curPos.
 */
#include "base64inputsource.h"

#include <xercesc/util/BinInputStream.hpp>

#include "base64reader.h"

XERCES_CPP_NAMESPACE_USE

namespace {

class Base64Stream : public BinInputStream {
public:
    explicit Base64Stream(const std::string& text) : reader(text) {}

    XMLFilePos curPos() const override { return position; }

    XMLSize_t readBytes(XMLByte* const toFill, const XMLSize_t maxToRead) override {
        const long got = reader.read(reinterpret_cast<char*>(toFill), maxToRead);
        // A zero or negative read ends the input for the parser.
        if (got <= 0) return 0;
        position += static_cast<XMLFilePos>(got);
        return static_cast<XMLSize_t>(got);
    }

    const XMLCh* getContentType() const override { return nullptr; }

private:
    Base64Reader reader;
    XMLFilePos position = 0;
};

const XMLCh systemId[] = {'X', 'S', 'E', 'C', 'M', 'e', 'm', 0};

}  // namespace

Base64InputSource::Base64InputSource(const std::string& base64Text) : text(base64Text) {
    setSystemId(systemId);
}

BinInputStream* Base64InputSource::makeStream() const {
    // Placement on the source's memory manager, so the parser frees the stream through that
    // manager.
    return new (getMemoryManager()) Base64Stream(text);
}
