/*
 * Opens the user's NSS database once per process and hands out the shared session that keeps NSS
 * initialised. acquire() finds the location through databaseLocation(), initialises a read-only
 * NSS context, installs the PIN callback and caches the session in a function-local static. A
 * failed open throws and leaves the static empty, so the next call tries again. errorText() turns
 * an NSS error number into the name and text used in failure messages.
 */
#include "nsssession.h"

#include <nss.h>
#include <prerror.h>

#include <utility>

#include "certificatestore.h"
#include "systeminfo.h"
#include "tokenlogin.h"

namespace {

const char kDatabaseVariable[] = "TARN_NSS_DB";
const char kSqlPrefix[] = "sql:";

}  // namespace

// Empty, since only its existence matters; being defined only in this file keeps construction
// here.
struct NssSession::Token {};

std::string NssSession::databaseLocation() {
    std::string folder;
    const auto configured = systeminfo::environmentVariable(kDatabaseVariable);
    if (configured && !configured->empty()) {
        folder = *configured;
    } else {
        folder = systeminfo::joinPath(systeminfo::joinPath(systeminfo::profileFolder(), ".pki"),
                                      "nssdb");
    }
    // Example: "sql:/home/u/db" is kept as it is, while "/home/u/db" becomes "sql:/home/u/db".
    // Subtracting one leaves out the terminating NUL.
    if (folder.compare(0, sizeof(kSqlPrefix) - 1, kSqlPrefix) == 0) {
        return folder;
    }
    return kSqlPrefix + folder;
}

std::string NssSession::errorText(long error) {
    const auto code = static_cast<PRErrorCode>(error);
    const char* name = PR_ErrorToName(code);
    const char* text = PR_ErrorToString(code, PR_LANGUAGE_I_DEFAULT);
    // A code without a name shows as "error " followed by its number.
    std::string result = name != nullptr ? name : "error " + std::to_string(error);
    if (text != nullptr && *text != '\0') result += std::string(" (") + text + ")";
    return result;
}

std::shared_ptr<NssSession> NssSession::acquire() {
    // Holds one reference for the whole process, so NSS stays initialised even while no
    // certificate is in use.
    static std::shared_ptr<NssSession> session;
    if (session) {
        return session;
    }
    std::string database = databaseLocation();
    // Read-only, without the built-in root certificates module: only the user's own
    // certificates and keys are of interest.
    const PRUint32 flags = NSS_INIT_READONLY | NSS_INIT_NOROOTINIT | NSS_INIT_OPTIMIZESPACE;
    nssowners::InitContext context(
        NSS_InitContext(database.c_str(), "", "", SECMOD_DB, nullptr, flags));
    if (!context) {
        const PRErrorCode error = PR_GetError();
        throw CertificateStore::Failure(
            error, "Cannot open the NSS database " + database + ": " + errorText(error));
    }
    // Tokens that need a PIN ask for it only through the host's own callback, and only while
    // a signing key is opened.
    TokenLogin::installPasswordCallback();
    session = std::make_shared<NssSession>(Token{}, std::move(database), std::move(context));
    return session;
}

NssSession::NssSession(const Token&, std::string database, nssowners::InitContext context)
    : database_(std::move(database)), context_(std::move(context)) {}
