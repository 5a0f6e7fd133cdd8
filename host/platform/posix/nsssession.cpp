#include "nsssession.h"

#include <nss.h>
#include <prerror.h>

#include <utility>

#include "systeminfo.h"

namespace {

const char kDatabaseVariable[] = "TARN_NSS_DB";
const char kSqlPrefix[] = "sql:";

}  // namespace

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
    if (folder.compare(0, sizeof(kSqlPrefix) - 1, kSqlPrefix) == 0) {
        return folder;
    }
    return kSqlPrefix + folder;
}

std::shared_ptr<NssSession> NssSession::acquire(long& errorCode) {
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
        errorCode = PR_GetError();
        return nullptr;
    }
    session = std::make_shared<NssSession>(Token{}, std::move(database), std::move(context));
    return session;
}

NssSession::NssSession(const Token&, std::string database, nssowners::InitContext context)
    : database_(std::move(database)), context_(std::move(context)) {}
