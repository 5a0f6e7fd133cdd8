/*
 * Stores each block's size in a header just before the caller's part, so deallocate can subtract
 * it. allocate refuses any request that would take the running total past the limit.
 */
#include "boundedmemorymanager.h"

#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <cstdlib>
#include <new>

XERCES_CPP_NAMESPACE_USE

namespace {

// Each block starts with its size, padded so that the caller's part stays aligned.
constexpr std::size_t header = alignof(std::max_align_t) > sizeof(std::size_t)
                                   ? alignof(std::max_align_t)
                                   : sizeof(std::size_t);

}  // namespace

void* BoundedMemoryManager::allocate(XMLSize_t size) {
    // Checked as size against the room left. For example, limit 100, inUse 90 and size 20 gives 20
    // > 10, so the request is refused.
    if (size > limit - inUse) {
        // Stays set for later calls to limitReached.
        reached = true;
        throw BoundReached();
    }
    auto* block = static_cast<unsigned char*>(std::malloc(header + size));
    if (block == nullptr) throw OutOfMemoryException();
    *reinterpret_cast<std::size_t*>(block) = size;
    inUse += size;
    return block + header;
}

void BoundedMemoryManager::deallocate(void* p) {
    if (p == nullptr) return;
    unsigned char* block = static_cast<unsigned char*>(p) - header;
    inUse -= *reinterpret_cast<std::size_t*>(block);
    std::free(block);
}

// Exceptions take memory from the process-wide manager, so building one is not refused by this
// bound.
MemoryManager* BoundedMemoryManager::getExceptionMemoryManager() {
    return XMLPlatformUtils::fgMemoryManager;
}
