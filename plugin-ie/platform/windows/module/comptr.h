#pragma once

#include <unknwn.h>

#include <utility>

// Owns one reference to a COM interface and releases it once.
//   ComPtr<ITypeLib> library;
//   LoadTypeLibEx(path, REGKIND_NONE, library.receive());
template <typename Interface>
class ComPtr {
public:
    ComPtr() noexcept = default;
    // Takes over a reference the caller holds.
    explicit ComPtr(Interface* pointer) noexcept : pointer_(pointer) {}
    // Adds a reference of its own.
    static ComPtr share(Interface* pointer) noexcept {
        if (pointer != nullptr) pointer->AddRef();
        return ComPtr(pointer);
    }
    ~ComPtr() { reset(); }
    ComPtr(const ComPtr& other) noexcept : pointer_(other.pointer_) {
        if (pointer_ != nullptr) pointer_->AddRef();
    }
    ComPtr& operator=(const ComPtr& other) noexcept {
        ComPtr copy(other);
        std::swap(pointer_, copy.pointer_);
        return *this;
    }
    ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept {
        if (this != &other) reset(std::exchange(other.pointer_, nullptr));
        return *this;
    }

    Interface* get() const noexcept { return pointer_; }
    Interface* operator->() const noexcept { return pointer_; }
    explicit operator bool() const noexcept { return pointer_ != nullptr; }

    // Where a call puts a new reference; the current one is released first.
    Interface** receive() noexcept {
        reset();
        return &pointer_;
    }
    void** receiveVoid() noexcept { return reinterpret_cast<void**>(receive()); }

    // Hands the reference to the caller.
    Interface* release() noexcept { return std::exchange(pointer_, nullptr); }

    void reset(Interface* pointer = nullptr) noexcept {
        if (pointer_ != nullptr) pointer_->Release();
        pointer_ = pointer;
    }

private:
    Interface* pointer_ = nullptr;
};
