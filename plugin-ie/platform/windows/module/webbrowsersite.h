#pragma once

#include <windows.h>
// <exdisp.h> needs the COM types of <windows.h>.
#include <exdisp.h>

#include "comptr.h"
#include "ibrowsersite.h"

// The browser a plug-in object lives in, as its site named it: its location is the
// browser's location URL. Without a browser there is no location.
class WebBrowserSite : public IBrowserSite {
public:
    explicit WebBrowserSite(ComPtr<IWebBrowser2> browser) : browser(std::move(browser)) {}

    std::optional<std::u16string> locationUrl() override;

private:
    ComPtr<IWebBrowser2> browser;
};
