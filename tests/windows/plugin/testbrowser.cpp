/*
 * Implements the TestBrowser COM object. Its reference count deletes it at zero, and
 * QueryInterface hands out its two bases. QueryService and get_LocationURL are the only methods
 * that do real work, and the two flags given at construction shape what they do.
 */
#include "testbrowser.hpp"

#include <shlguid.h>

#include <utility>

namespace tarn::wintest {

TestBrowser::TestBrowser(std::wstring location, bool hasLocation, bool serviceAvailable)
    : location(std::move(location)), hasLocation(hasLocation), serviceAvailable(serviceAvailable) {}

STDMETHODIMP TestBrowser::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // IUnknown is always answered through the IServiceProvider base, so every query gives the same
    // identity pointer.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IServiceProvider)) {
        *object = static_cast<IServiceProvider*>(this);
    } else if (IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID_IWebBrowser) ||
               IsEqualIID(riid, IID_IWebBrowserApp) || IsEqualIID(riid, IID_IWebBrowser2)) {
        *object = static_cast<IWebBrowser2*>(this);
    } else {
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) TestBrowser::AddRef() {
    return ++references;
}

STDMETHODIMP_(ULONG) TestBrowser::Release() {
    const ULONG left = --references;
    if (left == 0) delete this;
    return left;
}

STDMETHODIMP TestBrowser::QueryService(REFGUID service, REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // Only SID_SWebBrowserApp is served, and then through QueryInterface, so the browser
    // interfaces reach the plug-in only while serviceAvailable is set.
    if (!serviceAvailable || !IsEqualGUID(service, SID_SWebBrowserApp)) return E_NOINTERFACE;
    return QueryInterface(riid, object);
}

STDMETHODIMP TestBrowser::get_LocationURL(BSTR* url) {
    if (url == nullptr) return E_POINTER;
    *url = nullptr;
    // Fails with E_FAIL and leaves *url null even when a location string was given.
    if (!hasLocation) return E_FAIL;
    *url = SysAllocStringLen(location.data(), static_cast<UINT>(location.size()));
    return *url != nullptr ? S_OK : E_OUTOFMEMORY;
}

}  // namespace tarn::wintest
