/*
 * Declares the fake browser that PluginObject::setSite hands to the plug-in as its site. It is one
 * object that implements both IServiceProvider and IWebBrowser2, starts with a reference count of
 * one and is destroyed by its last Release. Only the IUnknown methods, QueryService and
 * get_LocationURL have real bodies; a macro generates every other IDispatch and browser method to
 * return E_NOTIMPL.
 */
#pragma once

#include <windows.h>
// The COM declarations need the types of <windows.h>.
#include <exdisp.h>
#include <servprov.h>

#include <atomic>
#include <string>

namespace tarn::wintest {

// A browser as a plug-in object's site sees it: the site's service provider names a browser
// (SID_SWebBrowserApp) whose location URL is the one given. Without a location the browser
// answers that question with a failure; with serviceAvailable false the site names no browser.
class TestBrowser final : public IServiceProvider, public IWebBrowser2 {
public:
    // The location is used only when hasLocation is true; with serviceAvailable false,
    // QueryService refuses every service.
    TestBrowser(std::wstring location, bool hasLocation, bool serviceAvailable);

    // Declared once, these override the IUnknown methods of both bases, so both interfaces share
    // one reference count and one QueryInterface.
    STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    // Deletes the object when the count reaches zero, so it must be created with new.
    STDMETHODIMP_(ULONG) Release() override;

    // IServiceProvider
    STDMETHODIMP QueryService(REFGUID service, REFIID riid, void** object) override;

    // IWebBrowser: the one question the plug-in asks.
    STDMETHODIMP get_LocationURL(BSTR* url) override;

    // Everything else of IDispatch and the browser interfaces is not needed here.
#define UNUSED_METHOD(name, ...)              \
    STDMETHODIMP name(__VA_ARGS__) override { \
        return E_NOTIMPL;                     \
    }
    // Each entry must match an SDK declaration exactly, or `override` fails to compile. If any
    // pure virtual is left without an entry, the class stays abstract and `new TestBrowser` no
    // longer compiles.
    UNUSED_METHOD(GetTypeInfoCount, UINT*)
    UNUSED_METHOD(GetTypeInfo, UINT, LCID, ITypeInfo**)
    UNUSED_METHOD(GetIDsOfNames, REFIID, LPOLESTR*, UINT, LCID, DISPID*)
    UNUSED_METHOD(Invoke, DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)
    UNUSED_METHOD(GoBack)
    UNUSED_METHOD(GoForward)
    UNUSED_METHOD(GoHome)
    UNUSED_METHOD(GoSearch)
    UNUSED_METHOD(Navigate, BSTR, VARIANT*, VARIANT*, VARIANT*, VARIANT*)
    UNUSED_METHOD(Refresh)
    UNUSED_METHOD(Refresh2, VARIANT*)
    UNUSED_METHOD(Stop)
    UNUSED_METHOD(get_Application, IDispatch**)
    UNUSED_METHOD(get_Parent, IDispatch**)
    UNUSED_METHOD(get_Container, IDispatch**)
    UNUSED_METHOD(get_Document, IDispatch**)
    UNUSED_METHOD(get_TopLevelContainer, VARIANT_BOOL*)
    UNUSED_METHOD(get_Type, BSTR*)
    UNUSED_METHOD(get_Left, LONG*)
    UNUSED_METHOD(put_Left, LONG)
    UNUSED_METHOD(get_Top, LONG*)
    UNUSED_METHOD(put_Top, LONG)
    UNUSED_METHOD(get_Width, LONG*)
    UNUSED_METHOD(put_Width, LONG)
    UNUSED_METHOD(get_Height, LONG*)
    UNUSED_METHOD(put_Height, LONG)
    UNUSED_METHOD(get_LocationName, BSTR*)
    UNUSED_METHOD(get_Busy, VARIANT_BOOL*)
    UNUSED_METHOD(Quit)
    UNUSED_METHOD(ClientToWindow, int*, int*)
    UNUSED_METHOD(PutProperty, BSTR, VARIANT)
    UNUSED_METHOD(GetProperty, BSTR, VARIANT*)
    UNUSED_METHOD(get_Name, BSTR*)
    UNUSED_METHOD(get_HWND, SHANDLE_PTR*)
    UNUSED_METHOD(get_FullName, BSTR*)
    UNUSED_METHOD(get_Path, BSTR*)
    UNUSED_METHOD(get_Visible, VARIANT_BOOL*)
    UNUSED_METHOD(put_Visible, VARIANT_BOOL)
    UNUSED_METHOD(get_StatusBar, VARIANT_BOOL*)
    UNUSED_METHOD(put_StatusBar, VARIANT_BOOL)
    UNUSED_METHOD(get_StatusText, BSTR*)
    UNUSED_METHOD(put_StatusText, BSTR)
    UNUSED_METHOD(get_ToolBar, int*)
    UNUSED_METHOD(put_ToolBar, int)
    UNUSED_METHOD(get_MenuBar, VARIANT_BOOL*)
    UNUSED_METHOD(put_MenuBar, VARIANT_BOOL)
    UNUSED_METHOD(get_FullScreen, VARIANT_BOOL*)
    UNUSED_METHOD(put_FullScreen, VARIANT_BOOL)
    UNUSED_METHOD(Navigate2, VARIANT*, VARIANT*, VARIANT*, VARIANT*, VARIANT*)
    UNUSED_METHOD(QueryStatusWB, OLECMDID, OLECMDF*)
    UNUSED_METHOD(ExecWB, OLECMDID, OLECMDEXECOPT, VARIANT*, VARIANT*)
    UNUSED_METHOD(ShowBrowserBar, VARIANT*, VARIANT*, VARIANT*)
    UNUSED_METHOD(get_ReadyState, READYSTATE*)
    UNUSED_METHOD(get_Offline, VARIANT_BOOL*)
    UNUSED_METHOD(put_Offline, VARIANT_BOOL)
    UNUSED_METHOD(get_Silent, VARIANT_BOOL*)
    UNUSED_METHOD(put_Silent, VARIANT_BOOL)
    UNUSED_METHOD(get_RegisterAsBrowser, VARIANT_BOOL*)
    UNUSED_METHOD(put_RegisterAsBrowser, VARIANT_BOOL)
    UNUSED_METHOD(get_RegisterAsDropTarget, VARIANT_BOOL*)
    UNUSED_METHOD(put_RegisterAsDropTarget, VARIANT_BOOL)
    UNUSED_METHOD(get_TheaterMode, VARIANT_BOOL*)
    UNUSED_METHOD(put_TheaterMode, VARIANT_BOOL)
    UNUSED_METHOD(get_AddressBar, VARIANT_BOOL*)
    UNUSED_METHOD(put_AddressBar, VARIANT_BOOL)
    UNUSED_METHOD(get_Resizable, VARIANT_BOOL*)
    UNUSED_METHOD(put_Resizable, VARIANT_BOOL)
#undef UNUSED_METHOD

private:
    // Private, so callers cannot delete the object or put it on the stack; only Release ends it.
    ~TestBrowser() = default;

    // Starts at one for the creator's reference; atomic so that AddRef and Release from different
    // threads keep one count.
    std::atomic<ULONG> references{1};
    std::wstring location;
    // When false, get_LocationURL fails even if `location` is not empty.
    bool hasLocation;
    // When false, QueryService answers E_NOINTERFACE for every service ID.
    bool serviceAvailable;
};

}  // namespace tarn::wintest
