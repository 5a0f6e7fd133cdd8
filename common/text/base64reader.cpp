/*
 * Puts a read-only memory BIO over the text and a base64 filter BIO in front of it, so read()
 * pulls decoded bytes through that chain. An empty text, or one too long for the library's int
 * length, leaves no chain, and read() then reports the end at once.
 */
#include "base64reader.h"

#include <openssl/bio.h>
#include <openssl/evp.h>

#include <climits>
#include <new>

void Base64Reader::ChainDeleter::operator()(bio_st* bio) const {
    BIO_free_all(bio);
}

Base64Reader::Base64Reader(const std::string& text) {
    if (text.empty() || text.size() > INT_MAX) return;
    BIO* memory = BIO_new_mem_buf(text.data(), static_cast<int>(text.size()));
    BIO* filter = BIO_new(BIO_f_base64());
    if (memory == nullptr || filter == nullptr) {
        BIO_free(memory);
        BIO_free(filter);
        throw std::bad_alloc();
    }
    // Without this flag the filter expects line breaks in its input.
    BIO_set_flags(filter, BIO_FLAGS_BASE64_NO_NL);
    // The filter is at the head of the chain, and the deleter's BIO_free_all releases both BIOs.
    chain.reset(BIO_push(filter, memory));
}

Base64Reader::~Base64Reader() = default;

long Base64Reader::read(char* buffer, std::size_t size) {
    if (!chain) return 0;
    // Requests larger than int can count are cut to INT_MAX; the caller loops for the rest.
    const int wanted = size > INT_MAX ? INT_MAX : static_cast<int>(size);
    const int got = BIO_read(chain.get(), buffer, wanted);
    return got < 0 ? -1 : got;
}
