/*
 * Encodes bytes as one line of base64 with OpenSSL's block encoder and decodes text through
 * Base64Reader. Decoding fills a buffer sized by the reader's bound, then trims it to the bytes
 * actually read.
 */
#include "base64.h"

#include <openssl/evp.h>

#include <algorithm>

#include "base64reader.h"

std::string Base64::encode(const std::string& bytes) {
    // Into text of its final size, in pieces that keep the library's int counts small.
    constexpr std::size_t piece = 3 << 20;
    // Four characters for each started group of three bytes: 5 bytes give 4 * ((5 + 2) / 3) = 8
    // characters.
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    std::size_t written = 0;
    for (std::size_t done = 0; done < bytes.size(); done += piece) {
        const std::size_t length = std::min(piece, bytes.size() - done);
        written += static_cast<std::size_t>(EVP_EncodeBlock(
            reinterpret_cast<unsigned char*>(&text[written]),
            reinterpret_cast<const unsigned char*>(bytes.data() + done), static_cast<int>(length)));
    }
    // Trims the text to the character count the library reported.
    text.resize(written);
    return text;
}

std::string Base64::decode(const std::string& text) {
    Base64Reader reader(text);
    std::string bytes(Base64Reader::decodedSizeBound(text.size()), '\0');
    std::size_t length = 0;
    // Stops when the buffer is full or when the reader reports the end of the text.
    while (length < bytes.size()) {
        const long n = reader.read(&bytes[length], bytes.size() - length);
        // A read error discards the partly decoded bytes.
        if (n < 0) return std::string();  // not base64
        if (n == 0) break;
        length += static_cast<std::size_t>(n);
    }
    bytes.resize(length);
    return bytes;
}
