#include "signingplugin.h"

#include <utility>

#include "sitenotallowedexception.h"
#include "textconversion.h"

namespace {

template <typename Text>
Text upToFirstNull(const Text& text) {
    return text.substr(0, text.find(typename Text::value_type(0)));
}

}  // namespace

SigningPlugin::SigningPlugin()
    : SigningPlugin(AllowedSites::getInstance(), NativeProcessLauncher::getInstance()) {}

SigningPlugin::SigningPlugin(const AllowedSites& allowedSites, NativeProcessLauncher& launcher)
    : allowedSites(allowedSites), launcher(launcher) {}

bool SigningPlugin::setSite(std::shared_ptr<IBrowserSite> newSite) {
    site = std::move(newSite);
    if (!site) return false;
    webBrowser = site;
    return true;
}

std::string SigningPlugin::errorText(const BaseException& exception) {
    return "{\"result\": \"error\", \"error_code\": " + std::to_string(exception.getErrorCode()) +
           ", \"error_message\": \"" + exception.getErrorMessage() + "\"}";
}

std::string SigningPlugin::exchange(const std::string& request) {
    launcher.ensureNativeProcessRunning();
    try {
        launcher.communicator().sendMessage(request);
    } catch (...) {
        // A host that ended since the check is replaced; one that runs is sent to again.
        launcher.ensureNativeProcessRunning();
        launcher.communicator().sendMessage(request);
    }
    return launcher.communicator().readMessage();
}

std::u16string SigningPlugin::processMessage(const std::u16string& message) {
    // One exchange at a time per launcher, whatever thread calls.
    const auto guard = launcher.lock();
    std::string response;
    try {
        if (!webBrowser) throw SiteNotAllowedException(siteNotAllowedMessage);
        const std::optional<std::u16string> location = webBrowser->locationUrl();
        if (!location || !allowedSites.isSiteAllowed(*location)) {
            throw SiteNotAllowedException(siteNotAllowedMessage);
        }
        response = exchange(textconversion::toSystemCharacterSet(upToFirstNull(message)));
    } catch (const BaseException& e) {
        // Whatever went wrong, the next call starts from a fresh host.
        launcher.terminateNativeProcess();
        response = errorText(e);
    }
    return textconversion::fromSystemCharacterSet(upToFirstNull(response));
}
