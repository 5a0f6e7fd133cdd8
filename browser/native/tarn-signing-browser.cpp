// tarn-signing-browser: the native messaging program of the browser extension. The browser
// starts it (arguments: the extension's origin, or the manifest's path and the extension's
// id; none is needed) and talks to it over its standard streams.
#include "allowedsites.h"
#include "browserrelay.h"
#include "nativeprocesslauncher.h"
#include "stdiochannel.h"

int main() {
    StdioChannel browser;
    BrowserRelay relay(browser, AllowedSites::getInstance(), NativeProcessLauncher::getInstance());
    return relay.run() ? 0 : 1;
}
