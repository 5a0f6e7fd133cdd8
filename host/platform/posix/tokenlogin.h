#pragma once

#include <cert.h>
#include <pk11pub.h>

#include <optional>
#include <string>

#include "nssowners.h"
#include "pinentry.h"

// Logs in to the token that holds a certificate's private key when NSS needs it, asking the
// user for the token's PIN (for the NSS database itself: its password) through pinentry.
//
// NSS asks for PINs through one process-wide callback, which receives the "window context"
// argument of the NSS call that needs the login (NSS also keeps it in the keys that call
// returns). Only a live TokenLogin given as that argument lets the callback ask, and only for
// the tokens that hold its certificate; any other argument, null included, gets no PIN, so
// finding and looking at certificates never asks. A login asks at most maxTries times. It stops
// asking when the user cancels, the dialog cannot be shown or the token has locked its PIN, and
// keeps the reason for the error message. The PIN goes from pinentry through wiped buffers to
// NSS, which wipes its copy once the token has taken it.
class TokenLogin {
public:
    static constexpr int maxTries = 3;

    // certificateText: how the user knows the certificate, for the question.
    TokenLogin(CERTCertificate* certificate, std::string certificateText);
    ~TokenLogin();
    TokenLogin(const TokenLogin&) = delete;
    TokenLogin& operator=(const TokenLogin&) = delete;

    // Installs the callback for the process; the NSS session does it once, as NSS starts.
    static void installPasswordCallback();

    // Starts a login: forgets how an earlier one ended, and returns the argument to give the
    // NSS calls that may need it.
    void* begin();
    // Why the login failed on the user's side, as a sentence for the error message; none when
    // it did not fail there. The NSS error of the failed call tells a PIN that the token locked
    // while it checked the last try.
    std::optional<std::string> failure(long nssError) const;

private:
    enum class Reason { none, cancelled, timedOut, notStarted, noDisplay, failed, wrong, locked };

    static Reason reasonOf(Pinentry::Outcome outcome);
    char* answer(PK11SlotInfo* slot, bool retry);
    bool holdsCertificate(PK11SlotInfo* slot) const;
    Pinentry::Question question(PK11SlotInfo* slot, bool retry) const;
    void stop(Reason why, std::string detail = std::string());
    static char* passwordCallback(PK11SlotInfo* slot, PRBool retry, void* argument);

    nssowners::SlotList slots;  // the tokens that hold the certificate
    std::string certificateText;
    Pinentry pinentry;
    bool asking = false;
    int wrongTries = 0;
    Reason reason = Reason::none;
    std::string detail;  // what failed, from pinentry
    std::string token;   // the token last asked for
    std::string secret;  // "PIN", or "password" for the NSS database
};
