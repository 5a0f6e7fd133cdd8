#pragma once

#include <cstddef>
#include <memory>
#include <string>

struct bio_st;

// Reads the bytes a base64 text (on one line) decodes to, a piece at a time, through OpenSSL's
// base64 filter: a large document never has to exist twice, as text and as bytes.
class Base64Reader {
public:
    // The text must outlive the reader.
    explicit Base64Reader(const std::string& text);
    ~Base64Reader();
    Base64Reader(const Base64Reader&) = delete;
    Base64Reader& operator=(const Base64Reader&) = delete;

    // Reads up to size decoded bytes; 0 at the end of the text, -1 when it is not base64 (or
    // too long to read).
    long read(char* buffer, std::size_t size);

    // At most this many bytes come from the text.
    static std::size_t decodedSizeBound(std::size_t textLength) { return textLength / 4 * 3 + 3; }

private:
    struct ChainDeleter {
        void operator()(bio_st* bio) const;
    };
    std::unique_ptr<bio_st, ChainDeleter> chain;
};
