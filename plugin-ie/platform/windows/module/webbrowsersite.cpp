#include "webbrowsersite.h"

std::optional<std::u16string> WebBrowserSite::locationUrl() {
    if (!browser) return std::nullopt;
    BSTR url = nullptr;
    // A failed question, or no answer, is no location: the page is refused.
    if (FAILED(browser->get_LocationURL(&url)) || url == nullptr) return std::nullopt;
    const std::u16string location(reinterpret_cast<const char16_t*>(url), SysStringLen(url));
    SysFreeString(url);
    return location;
}
