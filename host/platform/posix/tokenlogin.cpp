/*
 * Carries out the NSS password callback and the state of one login. The constructor lists the
 * slots that hold the certificate and registers the object as live, and begin resets the state and
 * returns the pointer the caller passes to NSS. When NSS needs a login, passwordCallback only
 * passes a registered pointer on to answer. answer checks the slot, the lock state and the try
 * count, then either lets a PIN-pad reader take the PIN or asks pinentry. Every way of giving up
 * goes through stop, which keeps the reason that failure later turns into a message.
 */
#include "tokenlogin.h"

#include <log4cplus/loggingmacros.h>
#include <secerr.h>

#include <cstring>
#include <set>
#include <utility>

#include "hostloggers.h"
#include "securebuffer.h"

namespace {

constexpr auto logger = hostloggers::xmlSigner;
// Longer PINs and passwords than fit here are not taken.
constexpr std::size_t maxPinBytes = 1024;
// Title of every pinentry dialog this login shows.
const char kTitle[] = "tarn-signing";

// The logins that are alive: the callback takes its argument for one only when it is listed.
// Never destroyed: process-wide objects that end after it (the XML signer's key) still hold
// logins.
std::set<const void*>& liveLogins() {
    static auto* logins = new std::set<const void*>();
    return *logins;
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// The text without control characters, which a dialog on a terminal would obey: names come
// from certificates and tokens, which anyone can make.
std::string printable(std::string text) {
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up are kept, so UTF-8 text passes unchanged; only C0 controls and DEL
        // become '?', for example "a\nb" gives "a?b".
        if (byte < 0x20 || byte == 0x7f) c = '?';
    }
    return text;
}

// The text in a block that NSS owns: NSS wipes and frees it once the token has checked it. A
// NUL inside the text ends it (NSS takes it as a C string).
char* nssCopy(const SecureBuffer& pin) {
    // strnlen stops at the buffer size even when no NUL comes first, so at most pin.size() bytes
    // are copied; "12\0 34" gives "12".
    const std::size_t length = ::strnlen(pin.c_str(), pin.size());
    auto* copy = static_cast<char*>(PORT_Alloc(length + 1));
    // A failed allocation returns null, which NSS takes as no PIN given.
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, pin.c_str(), length);
    copy[length] = '\0';
    return copy;
}

}  // namespace

TokenLogin::Reason TokenLogin::reasonOf(Pinentry::Outcome outcome) {
    switch (outcome) {
        // An entered PIN is not a failure, so it falls through to none.
        case Pinentry::Outcome::entered:
            break;
        case Pinentry::Outcome::cancelled:
            return Reason::cancelled;
        case Pinentry::Outcome::timedOut:
            return Reason::timedOut;
        case Pinentry::Outcome::notStarted:
            return Reason::notStarted;
        case Pinentry::Outcome::noDisplay:
            return Reason::noDisplay;
        case Pinentry::Outcome::failed:
            return Reason::failed;
    }
    return Reason::none;
}

// The slot list is fetched once here, so holdsCertificate checks against the tokens that held the
// certificate when the login was made.
TokenLogin::TokenLogin(CERTCertificate* certificate, std::string certificateText)
    : slots(PK11_GetAllSlotsForCert(certificate, nullptr)),
      certificateText(printable(std::move(certificateText))),
      pinentry(Pinentry::fromEnvironment()) {
    liveLogins().insert(this);
}

TokenLogin::~TokenLogin() {
    // NSS can still hand this pointer to the callback through keys it keeps; once erased, such
    // calls get no PIN instead of reaching a destroyed object.
    liveLogins().erase(this);
}

void TokenLogin::installPasswordCallback() {
    PK11_SetPasswordFunc(&TokenLogin::passwordCallback);
}

char* TokenLogin::passwordCallback(PK11SlotInfo* slot, PRBool retry, void* argument) {
    // No PIN for an unknown or null argument, so NSS calls made without a login in progress fail
    // instead of asking.
    if (argument == nullptr || liveLogins().count(argument) == 0) return nullptr;
    return static_cast<TokenLogin*>(argument)->answer(slot, retry == PR_TRUE);
}

void* TokenLogin::begin() {
    asking = true;
    wrongTries = 0;
    reason = Reason::none;
    detail.clear();
    return this;
}

bool TokenLogin::holdsCertificate(PK11SlotInfo* slot) const {
    // With no slot list nothing is asked for, whatever slot NSS names.
    if (!slots) return false;
    for (PK11SlotListElement* element = slots->head; element != nullptr; element = element->next) {
        if (element->slot == slot) return true;
    }
    return false;
}

void TokenLogin::stop(Reason why, std::string whatFailed) {
    // Clearing asking makes every later callback of this login return null until begin is called
    // again.
    asking = false;
    reason = why;
    detail = std::move(whatFailed);
}

Pinentry::Question TokenLogin::question(PK11SlotInfo* slot, bool retry) const {
    Pinentry::Question question;
    question.title = kTitle;
    question.prompt = PK11_IsInternalKeySlot(slot) ? "Password:" : "PIN:";
    if (PK11_IsInternalKeySlot(slot)) {
        question.description = "Please enter the password of the certificate database (token " +
                               quoted(token) + ") to sign with the certificate " + certificateText +
                               ".";
    } else {
        question.description = "Please enter the PIN of the token " + quoted(token) +
                               " to sign with the certificate " + certificateText + ".";
    }
    // The try-count warnings are added only when the token reports its flags; otherwise the
    // question goes out without them. token and secret must already be set by answer.
    CK_TOKEN_INFO info{};
    if (PK11_GetTokenInfo(slot, &info) == SECSuccess) {
        if (info.flags & CKF_USER_PIN_FINAL_TRY) {
            question.description += "\n\n1 try left: a wrong " + secret + " now locks the token.";
        } else if (info.flags & CKF_USER_PIN_COUNT_LOW) {
            question.description +=
                "\n\nA wrong " + secret + " was entered before: few tries are left.";
        }
    }
    if (retry) question.error = "Wrong " + secret;
    return question;
}

char* TokenLogin::answer(PK11SlotInfo* slot, bool retry) {
    if (!asking || !holdsCertificate(slot)) return nullptr;
    // Kept for the messages that failure builds later; begin does not clear it.
    token = printable(PK11_GetTokenName(slot));
    secret = PK11_IsInternalKeySlot(slot) ? "password" : "PIN";
    // Counting runs 0 on the first ask, then 1 and 2 on retries; the fourth call sees 3 and stops,
    // so the user is asked at most maxTries times.
    if (retry) ++wrongTries;
    CK_TOKEN_INFO info{};
    // Checked before asking, so a locked token ends the login without showing a dialog.
    if (PK11_GetTokenInfo(slot, &info) == SECSuccess && (info.flags & CKF_USER_PIN_LOCKED)) {
        LOG4CPLUS_WARN(logger(), "The " << secret << " of token " << token << " is locked");
        stop(Reason::locked);
        return nullptr;
    }
    if (wrongTries >= maxTries) {
        LOG4CPLUS_WARN(logger(), "Wrong " << secret << " for token " << token << ", " << wrongTries
                                          << " tries");
        stop(Reason::wrong);
        return nullptr;
    }

    if (PK11_ProtectedAuthenticationPath(slot)) {
        // A reader with a PIN pad (and its display) asks for the PIN itself: NSS logs in
        // without one, and the user types it there.
        LOG4CPLUS_INFO(logger(), "The PIN of token " << token << " is entered on its reader");
        // Duplicated with PORT_Strdup so that, as with nssCopy, NSS gets a block it can free
        // itself.
        return PORT_Strdup(PK11_PW_TRY);
    }
    LOG4CPLUS_INFO(logger(), "Asking for the " << secret << " of token " << token << " with "
                                               << pinentry.program() << (retry ? " again" : ""));
    SecureBuffer pin(maxPinBytes);
    const Pinentry::Answer answer = pinentry.ask(question(slot, retry), pin);
    // The PIN is copied into a block NSS owns, and the local buffer goes away when answer returns.
    if (answer.outcome == Pinentry::Outcome::entered) return nssCopy(pin);
    stop(reasonOf(answer.outcome), answer.detail);
    // reasonOf gives a value other than none for every outcome except entered, so failure always
    // has a message to dereference here.
    LOG4CPLUS_WARN(logger(), "No " << secret << " for token " << token << ": " << *failure(0));
    return nullptr;
}

std::optional<std::string> TokenLogin::failure(long nssError) const {
    const std::string ofToken = " of token " + quoted(token);
    // A recorded reason wins; the NSS error is looked at only when the login itself did not stop.
    switch (reason) {
        case Reason::none:
            break;
        case Reason::cancelled:
            return "The " + secret + " entry for token " + quoted(token) + " was cancelled";
        case Reason::timedOut: {
            const int seconds = pinentry.timeoutSeconds();
            return "No " + secret + " was entered for token " + quoted(token) + " within " +
                   std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
        }
        case Reason::notStarted:
            return "The PIN entry program " + quoted(pinentry.program()) +
                   " could not be started: " + detail;
        case Reason::noDisplay:
            return "There is no display or terminal to ask for the " + secret + ofToken + " on";
        case Reason::failed:
            return "The PIN entry program " + quoted(pinentry.program()) + " failed: " + detail;
        case Reason::wrong:
            return "Wrong " + secret + " for token " + quoted(token) + " (" +
                   std::to_string(wrongTries) + " tries)";
        case Reason::locked:
            return "The " + secret + ofToken + " is locked";
    }
    // A locked-password error counts as a user-side failure only once answer has named a token,
    // which means this login reached a token that holds the certificate.
    if (nssError == SEC_ERROR_LOCKED_PASSWORD && !token.empty()) {
        return "The " + secret + ofToken + " is locked";
    }
    return std::nullopt;
}
