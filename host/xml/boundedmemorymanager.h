#pragma once

#include <xercesc/framework/MemoryManager.hpp>

#include <cstddef>

// Memory for one parsed document with an upper bound on what it holds at a time. Past the
// bound an allocation throws the library's OutOfMemoryException, which ends the parse, so a
// document whose entities expand to a huge text is refused instead of exhausting the host.
class BoundedMemoryManager : public xercesc::MemoryManager {
public:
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
