#pragma once

#include <windows.h>
// <wincrypt.h> needs the types of <windows.h>, so it comes in a block of its own.
#include <wincrypt.h>

// Owns one handle of the system and releases it once, with the call its kind needs:
//   UniqueHandle<handletraits::Kernel> pipe(CreateNamedPipeA(...));
//   if (!pipe) ... GetLastError() ...
template <typename Traits>
class UniqueHandle {
public:
    using Handle = typename Traits::Handle;

    UniqueHandle() noexcept = default;
    explicit UniqueHandle(Handle handle) noexcept : handle_(handle) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }

    Handle get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != Traits::invalid(); }

    // Where a system call puts a new handle; the current one is released first.
    Handle* receive() noexcept {
        reset();
        return &handle_;
    }

    Handle release() noexcept {
        const Handle handle = handle_;
        handle_ = Traits::invalid();
        return handle;
    }

    void reset(Handle handle = Traits::invalid()) noexcept {
        if (handle_ != Traits::invalid()) Traits::close(handle_);
        handle_ = handle;
    }

private:
    Handle handle_ = Traits::invalid();
};

namespace handletraits {

// Files, pipes, processes: INVALID_HANDLE_VALUE when there is none.
struct Kernel {
    using Handle = HANDLE;
    static Handle invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void close(Handle handle) noexcept { CloseHandle(handle); }
};

struct CertStore {
    using Handle = HCERTSTORE;
    static Handle invalid() noexcept { return nullptr; }
    static void close(Handle handle) noexcept { CertCloseStore(handle, 0); }
};

struct CertContext {
    using Handle = PCCERT_CONTEXT;
    static Handle invalid() noexcept { return nullptr; }
    static void close(Handle handle) noexcept { CertFreeCertificateContext(handle); }
};

struct CryptProv {
    using Handle = HCRYPTPROV;
    static Handle invalid() noexcept { return 0; }
    static void close(Handle handle) noexcept { CryptReleaseContext(handle, 0); }
};

struct CryptKey {
    using Handle = HCRYPTKEY;
    static Handle invalid() noexcept { return 0; }
    static void close(Handle handle) noexcept { CryptDestroyKey(handle); }
};

// Memory the system allocated for the caller with LocalAlloc (security descriptors, decoded
// objects, SID texts).
struct LocalMemory {
    using Handle = void*;
    static Handle invalid() noexcept { return nullptr; }
    static void close(Handle handle) noexcept { LocalFree(handle); }
};

}  // namespace handletraits
