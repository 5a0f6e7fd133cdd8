// Owning wrappers for Win32 and CryptoAPI handles: each releases its handle once.
#pragma once

#include <windows.h>
// <wincrypt.h> needs the types of <windows.h>.
#include <wincrypt.h>

namespace tarn::wintest {

// UniqueHandle<Traits>: move-only owner of a Traits::Handle, released with Traits::close.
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

    // The address to receive a new handle from a Win32 call; releases the current one.
    Handle* receive() noexcept {
        reset();
        return &handle_;
    }

    Handle release() noexcept {
        Handle handle = handle_;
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

struct CertStoreTraits {
    using Handle = HCERTSTORE;
    static Handle invalid() noexcept { return nullptr; }
    static void close(Handle handle) noexcept { CertCloseStore(handle, 0); }
};

struct CertContextTraits {
    using Handle = PCCERT_CONTEXT;
    static Handle invalid() noexcept { return nullptr; }
    static void close(Handle handle) noexcept { CertFreeCertificateContext(handle); }
};

struct CryptProvTraits {
    using Handle = HCRYPTPROV;
    static Handle invalid() noexcept { return 0; }
    static void close(Handle handle) noexcept { CryptReleaseContext(handle, 0); }
};

struct CryptKeyTraits {
    using Handle = HCRYPTKEY;
    static Handle invalid() noexcept { return 0; }
    static void close(Handle handle) noexcept { CryptDestroyKey(handle); }
};

// Memory that CryptoAPI allocated for us (CRYPT_DECODE_ALLOC_FLAG and the like).
struct LocalMemoryTraits {
    using Handle = void*;
    static Handle invalid() noexcept { return nullptr; }
    static void close(Handle handle) noexcept { LocalFree(handle); }
};

using CertStore = UniqueHandle<CertStoreTraits>;
using CertContext = UniqueHandle<CertContextTraits>;
using CryptProv = UniqueHandle<CryptProvTraits>;
using CryptKey = UniqueHandle<CryptKeyTraits>;
using LocalMemory = UniqueHandle<LocalMemoryTraits>;

}  // namespace tarn::wintest
