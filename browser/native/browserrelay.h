#pragma once

#include <cstdint>
#include <string>

#include "allowedsites.h"
#include "bytechannel.h"
#include "framecodec.h"
#include "jsonxx.h"
#include "nativeprocesslauncher.h"

// The native program of the browser extension: reads the requests the extension relays from
// pages (see BrowserRequest), passes each through the plug-in's object with the sender's
// address as its site (allow-list, host launch, relay), and writes the answer back in parts
// the browser accepts (see AnswerSplitter). Requests are answered one at a time, in order.
//
// The first message it writes is {"ready": true}, so the extension can tell a native program
// that ended from one that never started.
class BrowserRelay {
public:
    // The longest message taken from the browser: a request of the largest size the host
    // accepts, with every byte escaped, fits.
    static constexpr std::uint32_t maximumMessageLength = 8 * FrameCodec::maximumRequestLength;

    BrowserRelay(ByteChannel& browser, const AllowedSites& allowedSites,
                 NativeProcessLauncher& launcher);

    // Serves until the browser ends the stream (true) or the stream breaks (false).
    bool run();

    // The answer text for one message from the browser.
    std::string answer(const std::string& message);

private:
    bool send(const jsonxx::Value& id, const std::string& answer);
    bool write(const std::string& message);
    bool skip(std::uint32_t length);

    ByteChannel& browser;
    const AllowedSites& allowedSites;
    NativeProcessLauncher& launcher;
};
