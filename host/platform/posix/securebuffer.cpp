#include "securebuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <new>

namespace {

void wipe(char* bytes, std::size_t count) {
    if (count > 0) explicit_bzero(bytes, count);
}

}  // namespace

SecureBuffer::SecureBuffer(std::size_t capacity) : capacity_(capacity) {
    // Whole pages of their own, so that locking them and leaving them out of core dumps
    // affects nothing else.
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    mappedBytes = (capacity + 1 + page - 1) / page * page;
    void* mapped =
        mmap(nullptr, mappedBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    block = static_cast<char*>(mapped);
    // Both are wishes: without them the secret is still wiped, only not kept out of swap or
    // of a core dump.
    (void)mlock(block, mappedBytes);
    (void)madvise(block, mappedBytes, MADV_DONTDUMP);
    block[0] = '\0';
}

SecureBuffer::~SecureBuffer() {
    wipe(block, mappedBytes);
    munlock(block, mappedBytes);
    munmap(block, mappedBytes);
}

bool SecureBuffer::append(const char* bytes, std::size_t count) {
    if (count > capacity_ - used) return false;
    std::memcpy(block + used, bytes, count);
    used += count;
    block[used] = '\0';
    return true;
}

bool SecureBuffer::resize(std::size_t size) {
    if (size > capacity_) return false;
    if (size > used) {
        std::memset(block + used, 0, size - used);
    } else {
        wipe(block + size, used - size);
    }
    used = size;
    block[used] = '\0';
    return true;
}

void SecureBuffer::eraseFront(std::size_t count) {
    if (count >= used) {
        clear();
        return;
    }
    std::memmove(block, block + count, used - count);
    wipe(block + used - count, count);
    used -= count;
    block[used] = '\0';
}
