#pragma once

#include <memory>
#include <string>

#include "allowedsites.h"
#include "baseexception.h"
#include "ibrowsersite.h"
#include "nativeprocesslauncher.h"

// The plug-in's scriptable object: relays a request text from a page on an allowed site to
// the signing host and returns the host's response text. Failures come back as one-line
// JSON error texts, never as exceptions of the error model.
class SigningPlugin {
public:
    static constexpr const char* siteNotAllowedMessage = "Site not allowed";

    // The plug-in's allow-list and launcher.
    SigningPlugin();
    SigningPlugin(const AllowedSites& allowedSites, NativeProcessLauncher& launcher);

    // Stores the site and takes the browser from it. A null site is refused (false): the
    // stored site is released, the browser taken before is kept.
    bool setSite(std::shared_ptr<IBrowserSite> site);

    std::u16string processMessage(const std::u16string& message);

    // The error text the page receives for a failure.
    static std::string errorText(const BaseException& exception);

private:
    std::string exchange(const std::string& request);

    const AllowedSites& allowedSites;
    NativeProcessLauncher& launcher;
    std::shared_ptr<IBrowserSite> site;
    std::shared_ptr<IBrowserSite> webBrowser;
};
