/*
 * Wraps one plug-in COM object for tests. The constructor creates it by class ID or ProgID, asking
 * for IDispatch first and then querying the plug-in's own interface. `created` holds the HRESULT
 * of the step that failed, or of the last step. setSite gives the object a TestBrowser shaped by a
 * Site value. call sends request text either straight through the interface method or through
 * GetIDsOfNames and Invoke. vtableSlot reads the object's type information to find where a
 * DISPID's function sits in the virtual table. The other methods use `object` without checking it,
 * so result() must have succeeded first.
 */
#include "plugin_object.hpp"

#include "testbrowser.hpp"

namespace tarn::wintest {

namespace {

// Resolved by CLSIDFromProgID only for CreatedBy::progId; that path reaches the class only if this
// ProgID is registered for it.
constexpr const wchar_t* progId = L"tarnsigningpluginie.TARNSigningPluginIEBHO";

// Owns one BSTR and frees it in the destructor; copying is deleted so the string is freed once. A
// default-constructed one stays null until filled through receive().
class Bstr {
public:
    explicit Bstr(const std::wstring& text)
        : value(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    Bstr() = default;
    ~Bstr() { SysFreeString(value); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;

    BSTR get() const { return value; }
    BSTR* receive() { return &value; }
    // SysStringLen keeps embedded nulls, and a null BSTR gives an empty string.
    std::wstring text() const { return std::wstring(value, SysStringLen(value)); }

private:
    BSTR value = nullptr;
};

}  // namespace

PluginObject::PluginObject(CreatedBy how) {
    CLSID classId = CLSID_TARNSigningPluginIEBHO;
    // A failed lookup returns with `created` set to that error and `object` left empty.
    if (how == CreatedBy::progId) {
        created = CLSIDFromProgID(progId, &classId);
        if (FAILED(created)) return;
    }
    // By ProgID as script does: IDispatch first.
    ComPtr<IDispatch> dispatch;
    created = CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               dispatch.receiveVoid());
    if (FAILED(created)) return;
    // `created` ends as this QueryInterface result, so result() also fails when the object lacks
    // the plug-in interface.
    created = dispatch->QueryInterface(IID_ITARNSigningPluginIEBHO, object.receiveVoid());
}

HRESULT PluginObject::setSite(Site site, const std::wstring& location) {
    ComPtr<IObjectWithSite> withSite;
    const HRESULT found = object->QueryInterface(IID_IObjectWithSite, withSite.receiveVoid());
    // An object without IObjectWithSite reports that QueryInterface error, not a SetSite result.
    if (FAILED(found)) return found;
    if (site == Site::none) return withSite->SetSite(nullptr);
    // browserAt passes a readable location, browserWithoutLocation a browser whose get_LocationURL
    // fails, and withoutBrowser a site whose QueryService refuses the browser.
    ComPtr<TestBrowser> browser(
        new TestBrowser(location, site == Site::browserAt, site != Site::withoutBrowser));
    // The cast picks the IServiceProvider base, because TestBrowser derives from two interfaces
    // and a site is reached through its services.
    return withSite->SetSite(static_cast<IServiceProvider*>(browser.get()));
}

PluginObject::Answer PluginObject::call(const std::wstring& request, CallThrough how) {
    Answer answer;
    Bstr message(request);
    if (how == CallThrough::vtable) {
        Bstr response;
        answer.result = object->processMessage(message.get(), response.receive());
        answer.text = response.text();
        return answer;
    }
    DISPID id = 0;
    answer.result = dispatchId(L"processMessage", id);
    if (FAILED(answer.result)) return answer;
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_BSTR;
    // The argument borrows the BSTR that `message` owns, so it is never passed to VariantClear and
    // is freed only once.
    argument.bstrVal = message.get();
    DISPPARAMS parameters{&argument, nullptr, 1, 0};
    VARIANT result;
    VariantInit(&result);
    // As script engines call methods.
    answer.result =
        object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                       &parameters, &result, nullptr, nullptr);
    // A successful call that returns anything other than a string is reported as
    // DISP_E_TYPEMISMATCH.
    if (SUCCEEDED(answer.result) && result.vt == VT_BSTR)
        answer.text = std::wstring(result.bstrVal, SysStringLen(result.bstrVal));
    else if (SUCCEEDED(answer.result))
        answer.result = DISP_E_TYPEMISMATCH;
    // Frees the returned BSTR after its text has been copied into the answer.
    VariantClear(&result);
    return answer;
}

HRESULT PluginObject::dispatchId(const std::wstring& name, DISPID& id) {
    // GetIDsOfNames takes writable name pointers, so the name is copied into a buffer it may point
    // into.
    std::wstring copy = name;
    LPOLESTR names[] = {&copy[0]};
    return object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
}

HRESULT PluginObject::vtableSlot(DISPID id, int& slot) {
    ComPtr<ITypeInfo> dispatchInfo;
    HRESULT result = object->GetTypeInfo(0, LOCALE_USER_DEFAULT, dispatchInfo.receive());
    if (FAILED(result)) return result;
    // The dual interface's own part, behind its dispatch description.
    HREFTYPE reference = 0;
    ComPtr<ITypeInfo> info;
    // On a dual interface's dispatch description, implemented type index -1 gives the vtable
    // interface itself.
    result = dispatchInfo->GetRefTypeOfImplType(static_cast<UINT>(-1), &reference);
    if (SUCCEEDED(result)) result = dispatchInfo->GetRefTypeInfo(reference, info.receive());
    if (FAILED(result)) return result;
    TYPEATTR* attributes = nullptr;
    result = info->GetTypeAttr(&attributes);
    if (FAILED(result)) return result;
    // The function count is copied before the attributes are released, because they must not be
    // read afterwards.
    const WORD functions = attributes->cFuncs;
    info->ReleaseTypeAttr(attributes);
    for (UINT index = 0; index < functions; ++index) {
        FUNCDESC* description = nullptr;
        if (FAILED(info->GetFuncDesc(index, &description))) continue;
        const bool found = description->memid == id;
        // oVft is a byte offset into the virtual table; for example, offset 56 on a 64-bit build
        // gives slot 7. Functions whose descriptions cannot be read are skipped.
        if (found) slot = description->oVft / static_cast<int>(sizeof(void*));
        info->ReleaseFuncDesc(description);
        if (found) return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
}

}  // namespace tarn::wintest
