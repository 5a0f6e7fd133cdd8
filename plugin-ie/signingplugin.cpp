#include "signingplugin.h"

#include <utility>

#include "hostanswer.h"
#include "jsonxx.h"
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
    // One line, "result" first, a blank after each colon and comma.
    using jsonxx::quoted;
    return "{" + quoted("result") + ": " + quoted("error") + ", " + quoted("error_code") + ": " +
           std::to_string(exception.getErrorCode()) + ", " + quoted("error_message") + ": " +
           quoted(exception.getErrorMessage()) + "}";
}

std::string SigningPlugin::exchange(const std::string& request) {
    launcher.ensureNativeProcessRunning();
    try {
        launcher.communicator().sendMessage(request);
    } catch (...) {
        // A host that does not take the request is not asked again, even while it still runs
        // (it may be on its way out): the second attempt goes to a new host.
        launcher.terminateNativeProcess();
        launcher.ensureNativeProcessRunning();
        launcher.communicator().sendMessage(request);
    }
    std::string answer = launcher.communicator().readMessage();
    // The next request goes to a new host rather than to one that is ending.
    if (hostanswer::endsHost(answer)) launcher.terminateNativeProcess();
    return answer;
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
