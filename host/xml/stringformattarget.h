#pragma once

#include <xercesc/framework/XMLFormatter.hpp>

#include <string>

// Where the serialiser writes: straight into a text, which grows only as much as it must.
class StringFormatTarget : public xercesc::XMLFormatTarget {
public:
    // Room for about the expected number of bytes is made at once.
    explicit StringFormatTarget(std::size_t expectedBytes) { text.reserve(expectedBytes); }

    void writeChars(const XMLByte* const bytes, const XMLSize_t count,
                    xercesc::XMLFormatter* const) override {
        text.append(reinterpret_cast<const char*>(bytes), count);
    }

    std::string take() { return std::move(text); }

private:
    std::string text;
};
