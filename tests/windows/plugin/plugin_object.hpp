// One plug-in object as a page's script or the browser holds it: made through COM, given a
// test browser as its site, and called through IDispatch or its own interface.
#pragma once

#include <windows.h>
// The COM declarations need the types of <windows.h>.
#include <ocidl.h>

#include <string>

#include "comptr.h"
#include "tarnsigningpluginie.h"

namespace tarn::wintest {

class PluginObject {
public:
    enum class CreatedBy { classId, progId };
    enum class CallThrough { dispatch, vtable };

    // The result of a call: the text on success.
    struct Answer {
        HRESULT result = E_FAIL;
        std::wstring text;
    };

    // CoCreateInstance in this thread's apartment; result() tells whether it worked.
    explicit PluginObject(CreatedBy how);

    HRESULT result() const { return created; }
    enum class Site {
        none,                    // SetSite(nullptr)
        browserAt,               // a test browser at the location given
        browserWithoutLocation,  // a browser that cannot tell its location
        withoutBrowser,          // a site that names no browser
    };
    HRESULT setSite(Site site, const std::wstring& location = std::wstring());
    Answer call(const std::wstring& request, CallThrough how);
    // DISPID of a name, through GetIDsOfNames.
    HRESULT dispatchId(const std::wstring& name, DISPID& id);
    // Virtual-table slot of a DISPID, from the type information the object gives.
    HRESULT vtableSlot(DISPID id, int& slot);

private:
    HRESULT created = E_FAIL;
    ComPtr<ITARNSigningPluginIEBHO> object;
};

}  // namespace tarn::wintest
