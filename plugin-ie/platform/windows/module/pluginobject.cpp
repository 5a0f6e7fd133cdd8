/*
 * Implements the plug-in's COM object. Script reaches processMessage either through the vtable or
 * through IDispatch, whose names and calls are resolved with type information loaded once from the
 * DLL's own type library. Each request text goes to the portable plug-in, and its answer comes
 * back as a BSTR. SetSite looks up the browser service and gives the plug-in a WebBrowserSite over
 * it. The constructor takes a module lock, and the destructor, run by the last Release, gives it
 * back.
 */
#include "pluginobject.h"

#include <exdisp.h>
#include <shlguid.h>

#include <memory>
#include <new>

#include "modulefile.h"
#include "modulelock.h"
#include "webbrowsersite.h"

namespace {

// The length comes from SysStringLen, not from a terminator, so text with embedded null characters
// arrives whole.
std::u16string requestText(BSTR message) {
    // A null BSTR is COM's empty string.
    if (message == nullptr) return std::u16string();
    return std::u16string(reinterpret_cast<const char16_t*>(message), SysStringLen(message));
}

}  // namespace

HRESULT PluginObject::create(REFIID riid, void** object) {
    // The new object starts with one reference. The query adds a second for the caller, and the
    // Release below drops the first, leaving 1. When the query fails, the count goes from 1 to 0
    // and the object is deleted, so nothing leaks.
    PluginObject* created = new (std::nothrow) PluginObject();
    if (created == nullptr) return E_OUTOFMEMORY;
    const HRESULT result = created->QueryInterface(riid, object);
    created->Release();
    return result;
}

PluginObject::PluginObject() {
    ModuleLock::getInstance().lock();
}

PluginObject::~PluginObject() {
    ModuleLock::getInstance().unlock();
}

STDMETHODIMP PluginObject::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // IUnknown and IDispatch answer with the same base pointer, so every query for IUnknown yields
    // one identity. The casts must pick a base because both bases derive from IUnknown.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) ||
        IsEqualIID(riid, IID_ITARNSigningPluginIEBHO)) {
        *object = static_cast<ITARNSigningPluginIEBHO*>(this);
    } else if (IsEqualIID(riid, IID_IObjectWithSite)) {
        *object = static_cast<IObjectWithSite*>(this);
    } else {
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) PluginObject::AddRef() {
    return ++references;
}

STDMETHODIMP_(ULONG) PluginObject::Release() {
    const ULONG left = --references;
    if (left == 0) delete this;
    return left;
}

HRESULT PluginObject::typeInfo(ITypeInfo** result) {
    if (!info) {
        // From the type library in this DLL's own resources, whatever the registry says.
        ComPtr<ITypeLib> library;
        // REGKIND_NONE loads the library without writing the registry. The result is kept in info
        // for later calls.
        const HRESULT loaded =
            LoadTypeLibEx(modulefile::path().c_str(), REGKIND_NONE, library.receive());
        if (FAILED(loaded)) return loaded;
        const HRESULT found =
            library->GetTypeInfoOfGuid(IID_ITARNSigningPluginIEBHO, info.receive());
        if (FAILED(found)) return found;
    }
    *result = ComPtr<ITypeInfo>::share(info.get()).release();
    return S_OK;
}

STDMETHODIMP PluginObject::GetTypeInfoCount(UINT* count) {
    if (count == nullptr) return E_POINTER;
    *count = 1;
    return S_OK;
}

STDMETHODIMP PluginObject::GetTypeInfo(UINT index, LCID, ITypeInfo** result) {
    if (result == nullptr) return E_POINTER;
    *result = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    return typeInfo(result);
}

STDMETHODIMP PluginObject::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID,
                                         DISPID* ids) {
    // IDispatch requires riid to be IID_NULL; any other value is rejected before the type library
    // is touched.
    if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    ComPtr<ITypeInfo> interfaceInfo;
    const HRESULT loaded = typeInfo(interfaceInfo.receive());
    if (FAILED(loaded)) return loaded;
    return DispGetIDsOfNames(interfaceInfo.get(), names, count, ids);
}

STDMETHODIMP PluginObject::Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* parameters,
                                  VARIANT* result, EXCEPINFO* exception, UINT* argumentError) {
    if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    ComPtr<ITypeInfo> interfaceInfo;
    const HRESULT loaded = typeInfo(interfaceInfo.receive());
    if (FAILED(loaded)) return loaded;
    // DispInvoke uses the type information to unpack the parameters and call processMessage
    // through this object's vtable.
    return DispInvoke(static_cast<ITARNSigningPluginIEBHO*>(this), interfaceInfo.get(), id, flags,
                      parameters, result, exception, argumentError);
}

STDMETHODIMP PluginObject::processMessage(BSTR message, BSTR* result) {
    if (result == nullptr) return E_POINTER;
    *result = nullptr;
    try {
        const std::u16string response = plugin.processMessage(requestText(message));
        // An empty response is an empty string, not a null one.
        *result = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(response.data()),
                                    static_cast<UINT>(response.size()));
        // SysAllocStringLen returns null only when it cannot allocate, so null here means out of
        // memory.
        return *result != nullptr ? S_OK : E_OUTOFMEMORY;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        // Failures of the error model are answered as error texts; nothing else is expected,
        // and nothing may cross the COM boundary.
        return E_UNEXPECTED;
    }
}

STDMETHODIMP PluginObject::SetSite(IUnknown* newSite) {
    // Setting the same site again keeps the held reference. A null site clears it, and the GetSite
    // below then returns E_FAIL.
    if (newSite != site.get()) site = ComPtr<IUnknown>::share(newSite);
    ComPtr<IServiceProvider> provider;
    // Only a site offering IServiceProvider goes on. Otherwise GetSite's failure is returned
    // (E_FAIL for no site, or the site's own error), and the plug-in's site is left as it was.
    const HRESULT result = GetSite(IID_IServiceProvider, provider.receiveVoid());
    if (result != S_OK) return result;
    // A site that names no browser leaves an object that refuses every request.
    ComPtr<IWebBrowser2> browser;
    provider->QueryService(SID_SWebBrowserApp, IID_IWebBrowser2, browser.receiveVoid());
    try {
        // An allocation failure here becomes E_OUTOFMEMORY rather than an exception crossing the
        // COM boundary.
        plugin.setSite(std::make_shared<WebBrowserSite>(std::move(browser)));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    // result can only be S_OK here, since any other value was returned above.
    return result;
}

STDMETHODIMP PluginObject::GetSite(REFIID riid, void** result) {
    if (result == nullptr) return E_POINTER;
    *result = nullptr;
    // Without a site this returns E_FAIL, with *result left null.
    if (!site) return E_FAIL;
    return site->QueryInterface(riid, result);
}
