#pragma once

#include <xercesc/framework/MemoryManager.hpp>

#include <cstddef>
#include <new>

// Memory for one parsed document with an upper bound on what it holds at a time. Past the
// bound an allocation throws BoundReached, which ends the parse, so a document that would
// take more is refused instead of exhausting the host. (Not the library's own
// OutOfMemoryException: on that one the library deliberately leaves what it holds, taking
// the process for lost.)
class BoundedMemoryManager : public xercesc::MemoryManager {
public:
    class BoundReached : public std::bad_alloc {
    public:
        const char* what() const noexcept override { return "memory bound reached"; }
    };

    explicit BoundedMemoryManager(std::size_t limitBytes) : limit(limitBytes) {}

    // A new bound for the allocations that follow.
    void setLimit(std::size_t limitBytes) { limit = limitBytes; }

    void* allocate(XMLSize_t size) override;
    void deallocate(void* p) override;
    xercesc::MemoryManager* getExceptionMemoryManager() override;

    std::size_t bytesInUse() const { return inUse; }
    bool limitReached() const { return reached; }

private:
    std::size_t limit;
    std::size_t inUse = 0;
    bool reached = false;
};
