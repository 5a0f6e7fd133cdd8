#include "base64.h"

#include <openssl/bio.h>
#include <openssl/buffer.h>
#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <stdexcept>

namespace {

struct BioChainDeleter {
    void operator()(BIO* bio) const { BIO_free_all(bio); }
};
using BioChain = std::unique_ptr<BIO, BioChainDeleter>;

// A base64 filter without line breaks pushed onto the given sink or source.
BioChain base64Over(BIO* memory) {
    if (memory == nullptr) throw std::bad_alloc();
    BIO* filter = BIO_new(BIO_f_base64());
    if (filter == nullptr) {
        BIO_free(memory);
        throw std::bad_alloc();
    }
    BIO_set_flags(filter, BIO_FLAGS_BASE64_NO_NL);
    return BioChain(BIO_push(filter, memory));
}

}  // namespace

std::string Base64::encode(const std::string& bytes) {
    BioChain chain = base64Over(BIO_new(BIO_s_mem()));
    std::size_t written = 0;
    while (written < bytes.size()) {
        const std::size_t chunk = std::min<std::size_t>(bytes.size() - written, INT_MAX);
        const int n = BIO_write(chain.get(), bytes.data() + written, static_cast<int>(chunk));
        if (n <= 0) throw std::runtime_error("base64 encoding failed");
        written += static_cast<std::size_t>(n);
    }
    if (BIO_flush(chain.get()) != 1) throw std::runtime_error("base64 encoding failed");
    BUF_MEM* buffer = nullptr;
    BIO_get_mem_ptr(BIO_next(chain.get()), &buffer);
    return buffer == nullptr ? std::string() : std::string(buffer->data, buffer->length);
}

std::string Base64::decode(const std::string& text) {
    if (text.empty() || text.size() > INT_MAX) return std::string();
    // The decoder reads the text up to its end; it never yields more bytes than the text
    // has characters.
    BioChain chain = base64Over(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
    std::string bytes(text.size(), '\0');
    std::size_t length = 0;
    for (;;) {
        const int n =
            BIO_read(chain.get(), &bytes[length], static_cast<int>(bytes.size() - length));
        if (n < 0) return std::string();  // not base64
        if (n == 0) break;
        length += static_cast<std::size_t>(n);
        if (length == bytes.size()) break;
    }
    bytes.resize(length);
    return bytes;
}
