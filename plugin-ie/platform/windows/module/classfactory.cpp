/*
 * Provides the plug-in's single class object, a function-local static that lives until the process
 * ends, and forwards object creation to PluginObject::create.
 */
#include "classfactory.h"

#include "modulelock.h"
#include "pluginobject.h"

ClassFactory& ClassFactory::getInstance() {
    static ClassFactory instance;
    return instance;
}

STDMETHODIMP ClassFactory::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // Only IUnknown and IClassFactory are handed out; any other interface leaves *object null.
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IClassFactory))
        return E_NOINTERFACE;
    *object = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) ClassFactory::AddRef() {
    ModuleLock::getInstance().lock();
    // The object is never deleted, so no count is kept. Instead, each reference locks the module,
    // and the returned numbers are fixed.
    return 2;
}

STDMETHODIMP_(ULONG) ClassFactory::Release() {
    ModuleLock::getInstance().unlock();
    return 1;
}

STDMETHODIMP ClassFactory::CreateInstance(IUnknown* outer, REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    return PluginObject::create(riid, object);
}

STDMETHODIMP ClassFactory::LockServer(BOOL lock) {
    if (lock) {
        ModuleLock::getInstance().lock();
    } else {
        ModuleLock::getInstance().unlock();
    }
    return S_OK;
}
