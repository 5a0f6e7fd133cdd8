#pragma once

#include <memory>
#include <string>

#include "nssowners.h"

// The process's read-only connection to the user's NSS certificate database. NSS is initialised
// on the first successful acquire() and shut down when the last holder (the process-wide holder
// and every certificate taken from the database) lets go. The database is never written.
class NssSession {
public:
    // The session, initialising NSS on first use. Throws CertificateStore::Failure with NSS's
    // error number when the database cannot be opened; a later call tries again.
    static std::shared_ptr<NssSession> acquire();

    // An NSS error as its name and text, for the log: "SEC_ERROR_BAD_DATABASE (...)".
    static std::string errorText(long error);

    // "sql:" followed by the folder named by TARN_NSS_DB ("sql:/path" or a plain path), else by
    // the user's profile folder and ".pki/nssdb".
    static std::string databaseLocation();

    // Only acquire() can make a Token, so only it constructs sessions.
    struct Token;
    NssSession(const Token&, std::string database, nssowners::InitContext context);
    NssSession(const NssSession&) = delete;
    NssSession& operator=(const NssSession&) = delete;

    const std::string& database() const { return database_; }

private:
    std::string database_;
    nssowners::InitContext context_;
};
