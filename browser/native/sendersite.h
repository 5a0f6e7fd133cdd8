#pragma once

#include <optional>
#include <string>
#include <utility>

#include "ibrowsersite.h"

// The page that sent a request, at the address the browser reported for it.
class SenderSite : public IBrowserSite {
public:
    explicit SenderSite(std::u16string url) : url(std::move(url)) {}
    std::optional<std::u16string> locationUrl() override { return url; }

private:
    std::u16string url;
};
