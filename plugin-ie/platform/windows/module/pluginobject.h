#pragma once

#include <windows.h>
// The COM declarations need the types of <windows.h>.
#include <ocidl.h>

#include <atomic>

#include "comptr.h"
#include "signingplugin.h"
#include "tarnsigningpluginie.h"

// The plug-in's COM object: the scriptable interface (dual; its IDispatch is served from the
// type library the DLL carries) and IObjectWithSite, over the portable SigningPlugin. It is
// apartment-threaded: each object is used on the thread that made it. Each live object holds
// one module lock.
class PluginObject final : public ITARNSigningPluginIEBHO, public IObjectWithSite {
public:
    // A new object's interface riid. E_OUTOFMEMORY when it cannot be made.
    static HRESULT create(REFIID riid, void** object);

    PluginObject(const PluginObject&) = delete;
    PluginObject& operator=(const PluginObject&) = delete;

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // IDispatch
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale,
                               DISPID* ids) override;
    STDMETHODIMP Invoke(DISPID id, REFIID riid, LCID locale, WORD flags, DISPPARAMS* parameters,
                        VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;

    // ITARNSigningPluginIEBHO: the response text for a request text; S_OK for every text,
    // error texts included.
    STDMETHODIMP processMessage(BSTR message, BSTR* result) override;

    // IObjectWithSite: the site's browser (its service SID_SWebBrowserApp) is the browser
    // whose location decides whether a request is served.
    STDMETHODIMP SetSite(IUnknown* site) override;
    STDMETHODIMP GetSite(REFIID riid, void** site) override;

private:
    PluginObject();
    ~PluginObject();

    // The type information of the scriptable interface, loaded on first use.
    HRESULT typeInfo(ITypeInfo** info);

    std::atomic<ULONG> references{1};
    ComPtr<IUnknown> site;
    ComPtr<ITypeInfo> info;
    SigningPlugin plugin;
};
