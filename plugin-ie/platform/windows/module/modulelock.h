#pragma once

#include <atomic>

// The COM module's lock count: one lock for each live object and each server lock a client
// took, and one for each reference a client holds on the class object. The DLL may be
// unloaded only while it is 0.
class ModuleLock {
public:
    static ModuleLock& getInstance();

    void lock() { locks.fetch_add(1); }
    void unlock() { locks.fetch_sub(1); }
    long count() const { return locks.load(); }

private:
    ModuleLock() = default;
    std::atomic<long> locks{0};
};
