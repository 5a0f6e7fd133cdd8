#pragma once

#include <unknwn.h>

// The class object of the plug-in's one class: one per process, made on first use and kept.
// A client's reference on it holds the module, as an object does.
class ClassFactory final : public IClassFactory {
public:
    static ClassFactory& getInstance();

    STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // Aggregation is refused (CLASS_E_NOAGGREGATION).
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** object) override;
    STDMETHODIMP LockServer(BOOL lock) override;

private:
    ClassFactory() = default;
};
