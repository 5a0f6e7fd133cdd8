#pragma once

#include <optional>
#include <string>

// The browser that hosts a plug-in object, as far as the object needs it.
class IBrowserSite {
public:
    virtual ~IBrowserSite() = default;
    // The browser's current location; none when it has none.
    virtual std::optional<std::u16string> locationUrl() = 0;
};
