// Keys behind a secret: a password-protected NSS database (Firefox's primary password) and a
// SoftHSM2 token that NSS reaches through the module modutil registered, the certificate and
// its key (sensitive, not extractable) on the token. The secret is typed into the real
// pinentry-tty and pinentry-curses on a terminal of the test's own, and a scripted pinentry
// plays the user for every way the dialogue can fail. Every signature is checked by xmlsec1.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base64.h"
#include "hostprocess.h"
#include "jsonxx.h"
#include "nssfixture.h"
#include "programrun.h"
#include "responsefields.h"
#include "signerdetails.h"
#include "softhsmtoken.h"
#include "tempdir.h"
#include "terminalsession.h"
#include "textcount.h"
#include "xmlsecverify.h"

namespace {

const char kName[] = "Pat Pinholder";
const char kEmail[] = "pat.pinholder@example.com";
const char kAbn[] = "51824753556";
const char kDatabasePassword[] = "db-password-5813";
const char kTokenLabel[] = "Tarn Test Token";
const char kPin[] = "pin-2718-28";
const char kDocument[] =
    "<Root><CounterpartData>c \xc3\xa9</CounterpartData><RenderedData>r</RenderedData></Root>";

using responsefields::errorCode;
using responsefields::text;

// Where the signer's key is kept, and behind what.
enum class KeyPlace {
    protectedDatabase,  // the database's own token, with a password
    token,              // a SoftHSM2 token through SoftHSM2's module
    lockingToken,       // the same token through a module that locks the PIN after 3 tries
};

// The secret as it should appear in the dialog's description and in the host's answers, together
// with the value that unlocks it.
struct Secret {
    std::string token;  // the token's name
    std::string value;  // the right password or PIN
    std::string word;   // what the user is asked for: "password" or "PIN"
};

// The signer's certificate with its key behind a secret, in a fresh database.
class ProtectedKey {
public:
    // The database gets a password only for protectedDatabase, and in that case the certificate
    // goes into the database itself and the constructor returns early with no token and an empty
    // pinState. Otherwise a SoftHSM2 token is created under folder/token and registered in the
    // database, through the locking module for lockingToken, and the certificate and key are put
    // on the token.
    ProtectedKey(KeyPlace place, const std::string& folder, const std::string& name = kName)
        : place(place),
          store(folder + "/store", place == KeyPlace::protectedDatabase ? kDatabasePassword : "") {
        CertificateSpec spec;
        spec.label = "pat";
        spec.commonName = name;
        spec.emailAltNames = {kEmail};
        spec.abn = kAbn;
        if (place == KeyPlace::protectedDatabase) {
            issued = store.add(spec);
            store.path();
            return;
        }
        token = std::make_unique<SoftHsmToken>(folder + "/token", kTokenLabel, kPin);
        if (place == KeyPlace::lockingToken) {
            token->addTo(store, "Locking card", TARN_LOCKING_PKCS11_PATH);
        } else {
            token->addTo(store);
        }
        issued = token->addCertificate(store, spec);
        // The locking module keeps its count of wrong PINs in this file. Because the file lives in
        // the key's folder, a new host using the same key sees the lock.
        pinState = folder + "/pin-state";
    }

    // The database's own token is always called "NSS Certificate DB", so only SoftHSM2 keys take
    // their label from kTokenLabel.
    Secret secret() const {
        if (place == KeyPlace::protectedDatabase) {
            return {"NSS Certificate DB", kDatabasePassword, "password"};
        }
        return {kTokenLabel, kPin, "PIN"};
    }

    // What the host (or a client that starts it) needs to reach the key.
    void addTo(std::map<std::string, std::string>& environment) {
        environment["TARN_NSS_DB"] = store.path();
        if (token) environment["SOFTHSM2_CONF"] = token->configPath();
        if (place == KeyPlace::lockingToken) {
            environment["TARN_TEST_PIN_TRIES"] = "3";
            environment["TARN_TEST_PIN_STATE"] = pinState;
        }
    }

    std::string caPem() { return store.caPemPath(); }

    KeyPlace place;
    NssFixture store;
    // Null for protectedDatabase.
    std::unique_ptr<SoftHsmToken> token;
    IssuedCertificate issued;
    std::string pinState;
};

jsonxx::Object userDetails(const std::string& name = kName) {
    return signerDetails(name, kEmail, kAbn);
}

// The request carries `documents` copies of kDocument, each base64-encoded under "data". The name
// must match the certificate's common name for the host to select it, which is why tests with an
// unusual name pass that name here as well.
std::string signRequest(int documents, const std::string& name = kName) {
    jsonxx::Array data;
    for (int i = 0; i < documents; ++i) {
        jsonxx::Object document;
        document << "data" << Base64::encode(kDocument);
        data << document;
    }
    jsonxx::Object request;
    request << "type"
            << "sign"
            << "user_details" << userDetails(name) << "xml_data" << data;
    return request.json();
}

// With "cert_token" set, the request asks the host to name the token of the selected certificate
// as well.
std::string versionRequest(bool withToken) {
    jsonxx::Object request;
    request << "type"
            << "version"
            << "user_details" << userDetails();
    if (withToken) request << "cert_token" << true;
    return request.json();
}

// Each test gets its own home (where the host writes tarn-signing.log), a key folder, and a files
// folder that holds the pinentry script, its log and the decoded signed documents.
class TokenLoginTest : public ::testing::Test {
protected:
    // The host's environment with the scripted pinentry, verbose logging and a display named,
    // so that the pinentry runs whether or not the tests have a terminal.
    std::map<std::string, std::string> environment(ProtectedKey& key) {
        auto env = hostEnvironment(home.path());
        key.addTo(env);
        env["TARN_VERBOSE_LOGGING"] = "ON";
        env["TARN_PINENTRY"] = TARN_FAKE_PINENTRY_PATH;
        env["TARN_TEST_PINENTRY_SCRIPT"] = files.file("pinentry-script");
        env["TARN_TEST_PINENTRY_LOG"] = pinentryLogPath();
        env["DISPLAY"] = ":tarn-test";
        return env;
    }

    std::unique_ptr<HostProcess> startHost(const std::map<std::string, std::string>& env,
                                           bool newSession = false) {
        HostProcess::Options options;
        options.environment = env;
        options.newSession = newSession;
        return std::make_unique<HostProcess>(options);
    }

    // If the host does not answer within the limit, or its answer is not JSON, a failure is
    // recorded and an empty object is returned, so the checks that follow fail instead of
    // crashing.
    jsonxx::Object send(HostProcess& host, const std::string& request) {
        const auto answer = host.request(request, 60000);
        jsonxx::Object response;
        EXPECT_TRUE(answer && response.parse(*answer)) << (answer ? *answer : "no answer");
        return response;
    }

    // The scripted pinentry answers its questions with these lines in order, for example "pin X",
    // "cancel", "timeout", "hang", "quit" or "error ...".
    void pinentryScript(const std::string& lines) {
        writeFile(files.file("pinentry-script"), lines);
    }
    std::string pinentryLogPath() const { return files.file("pinentry-log"); }
    std::string pinentryLog() const { return readFile(pinentryLogPath()); }
    // The commands the scripted pinentry got before its question number n (1-based).
    std::string beforeQuestion(int n) const {
        const std::string log = pinentryLog();
        std::size_t start = 0;
        for (int i = 1; i < n; ++i) start = log.find("GETPIN\n", start) + 7;
        return log.substr(start, log.find("GETPIN\n", start) - start);
    }
    std::string hostLog() const { return readFile(home.file("tarn-signing.log")); }

    // Every signed document of the answer has two signatures that xmlsec1 verifies.
    void expectVerified(const jsonxx::Object& response, std::size_t documents,
                        const std::string& caPem) {
        ASSERT_TRUE(response.has<jsonxx::Array>("signed_data")) << response.json();
        const jsonxx::Array& data = response.get<jsonxx::Array>("signed_data");
        ASSERT_EQ(data.size(), documents);
        for (std::size_t i = 0; i < data.size(); ++i) {
            // `written` only grows across the test, so documents decoded from later answers never
            // overwrite earlier files.
            const std::string path = files.file("signed-" + std::to_string(++written) + ".xml");
            writeFile(path, Base64::decode(text(data.get<jsonxx::Object>(i), "data")));
            expectFileVerified(path, caPem);
        }
    }
    void expectFileVerified(const std::string& path, const std::string& caPem) {
        for (int index : {1, 2}) {
            const auto outcome = xmlsecverify::verifySignature(path, caPem, index);
            EXPECT_TRUE(outcome.verified) << path << " signature " << index << "\n"
                                          << outcome.output;
        }
    }

    TempDir home{"tarn-pin-home"};
    TempDir keys{"tarn-pin-keys"};
    TempDir files{"tarn-pin-files"};
    int written = 0;
};

// The script holds the right secret, yet the pinentry log must stay empty: choosing a certificate
// and reporting its token need no login.
TEST_F(TokenLoginTest, CertificatesBehindASecretAreSelectedWithoutAsking) {
    for (const KeyPlace place : {KeyPlace::protectedDatabase, KeyPlace::token}) {
        TempDir folder("tarn-pin-key");
        ProtectedKey key(place, folder.path());
        SCOPED_TRACE(key.secret().token);
        pinentryScript("pin " + key.secret().value + "\n");
        auto host = startHost(environment(key));

        const jsonxx::Object asked = send(*host, versionRequest(true));
        EXPECT_EQ(text(asked, "result"), "ok") << asked.json();
        EXPECT_NE(text(asked, "cert_serial"), "0");
        EXPECT_EQ(text(asked, "cert_token"), key.secret().token);
        // Without the request's "cert_token", the answer has the members it always had.
        const jsonxx::Object plain = send(*host, versionRequest(false));
        EXPECT_EQ(text(plain, "result"), "ok") << plain.json();
        EXPECT_FALSE(plain.has<jsonxx::String>("cert_token")) << plain.json();
        EXPECT_EQ(pinentryLog(), "");  // no dialog was started
    }
}

// Two requests of two documents each are four signatures, but the dialog may ask only once per
// host, and the secret must never reach the host's log.
TEST_F(TokenLoginTest, TheSecretIsAskedOncePerTokenSessionAndNeverLogged) {
    for (const KeyPlace place : {KeyPlace::protectedDatabase, KeyPlace::token}) {
        TempDir folder("tarn-pin-key");
        ProtectedKey key(place, folder.path());
        const Secret secret = key.secret();
        SCOPED_TRACE(secret.token);
        // The log lives in the fixture's files folder, which both loop passes share, so it is
        // emptied before each host starts.
        writeFile(pinentryLogPath(), "");
        pinentryScript("pin " + secret.value + "\n");
        auto host = startHost(environment(key));

        for (int request = 0; request < 2; ++request) {
            const jsonxx::Object response = send(*host, signRequest(2));
            ASSERT_EQ(text(response, "result"), "ok") << response.json();
            expectVerified(response, 2, key.caPem());
        }
        EXPECT_EQ(count(pinentryLog(), "GETPIN\n"), 1) << pinentryLog();
        const std::string told = beforeQuestion(1);
        EXPECT_NE(told.find("SETDESC Please enter the " + secret.word), std::string::npos) << told;
        EXPECT_NE(told.find("\"" + secret.token + "\""), std::string::npos) << told;
        EXPECT_NE(told.find("\"" + std::string(kName) + "\""), std::string::npos) << told;
        // The first question of a session carries no error line; only a retry after a wrong secret
        // does.
        EXPECT_EQ(told.find("SETERROR"), std::string::npos) << told;
        EXPECT_NE(hostLog().find("Private key token = " + secret.token), std::string::npos);
        EXPECT_EQ(hostLog().find(secret.value), std::string::npos);
    }
}

TEST_F(TokenLoginTest, ControlCharactersOfANameNeverReachTheDialog) {
    // A terminal would obey these: clear the screen, then write a line of its own.
    const std::string name = "Pat \x1b[2J\rPinholder\x07\x7f";
    ProtectedKey key(KeyPlace::token, keys.path(), name);
    pinentryScript("pin " + key.secret().value + "\n");
    auto host = startHost(environment(key));
    const jsonxx::Object response = send(*host, signRequest(1, name));
    ASSERT_EQ(text(response, "result"), "ok") << response.json();
    EXPECT_NE(beforeQuestion(1).find("the certificate \"Pat ?[2J?Pinholder??\""), std::string::npos)
        << beforeQuestion(1);
}

// Each row makes the first sign request fail in one way and states the exact error, the number of
// questions asked, and whether a second request then signs.
TEST_F(TokenLoginTest, FailedDialoguesAreAnsweredClearlyAndTheHostGoesOn) {
    const std::string fake = TARN_FAKE_PINENTRY_PATH;
    const std::string onToken = std::string(" for token \"") + kTokenLabel + "\"";
    const struct {
        const char* what;
        KeyPlace place;
        std::string script;
        // Rows that remove DISPLAY use an empty value.
        std::map<std::string, std::string> environment;  // "" removes a variable
        bool newSession;
        std::string message;  // after "Failed to acquire private key. "
        int questions;
        bool recovers;  // the next request signs with the PIN that follows in the script
    } rows[] = {
        {"cancel",
         KeyPlace::token,
         "cancel\n",
         {},
         false,
         "The PIN entry" + onToken + " was cancelled",
         1,
         true},
        {"cancel of a password",
         KeyPlace::protectedDatabase,
         "cancel\n",
         {},
         false,
         "The password entry for token \"NSS Certificate DB\" was cancelled",
         1,
         true},
        {"pinentry's own timeout",
         KeyPlace::token,
         "timeout\n",
         {},
         false,
         "No PIN was entered" + onToken + " within 60 seconds",
         1,
         true},
        {"a dialog that never answers",
         KeyPlace::token,
         "hang\n",
         {{"TARN_PINENTRY_TIMEOUT", "1"}},
         false,
         "No PIN was entered" + onToken + " within 1 second",
         1,
         true},
        {"three wrong PINs",
         KeyPlace::token,
         "pin 0000\npin 1111\npin 2222\n",
         {},
         false,
         "Wrong PIN" + onToken + " (3 tries)",
         3,
         true},
        {"a dialog that cannot show",
         KeyPlace::token,
         "error 83918950 Inappropriate ioctl for device\n",
         {},
         false,
         "The PIN entry program \"" + fake + "\" failed: Inappropriate ioctl for device",
         1,
         true},
        {"a dialog that ends",
         KeyPlace::token,
         "quit\n",
         {},
         false,
         "The PIN entry program \"" + fake + "\" failed: the program ended without an answer",
         1,
         true},
        {"no pinentry",
         KeyPlace::token,
         "",
         {{"TARN_PINENTRY", "/nonexistent/pinentry"}},
         false,
         "The PIN entry program \"/nonexistent/pinentry\" could not be started: No such file or "
         "directory",
         0,
         false},
        {"no display and no terminal",
         KeyPlace::token,
         "",
         {{"DISPLAY", ""}},
         true,
         "There is no display or terminal to ask for the PIN of token \"" +
             std::string(kTokenLabel) + "\" on",
         0,
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TempDir folder("tarn-pin-key");
        ProtectedKey key(row.place, folder.path());
        writeFile(pinentryLogPath(), "");
        // A right secret always follows the row's own lines, so rows that recover find it for
        // their second request. Rows that never start a dialog never read it.
        pinentryScript(row.script + "pin " + key.secret().value + "\n");
        auto env = environment(key);
        // Row values override the fixture's environment; an empty value removes the variable
        // entirely rather than setting it empty.
        for (const auto& [name, value] : row.environment) {
            if (value.empty()) {
                env.erase(name);
            } else {
                env[name] = value;
            }
        }
        auto host = startHost(env, row.newSession);

        const std::string expected = "Failed to acquire private key. " + row.message;
        const jsonxx::Object failed = send(*host, signRequest(1));
        EXPECT_EQ(text(failed, "result"), "error") << failed.json();
        EXPECT_EQ(errorCode(failed), 105);
        EXPECT_EQ(text(failed, "error_message"), expected);
        EXPECT_EQ(count(pinentryLog(), "GETPIN\n"), row.questions) << pinentryLog();
        // Every question after the first must say that the previous PIN was wrong; for rows with
        // one question or none this loop checks nothing.
        for (int question = 2; question <= row.questions; ++question) {
            EXPECT_NE(beforeQuestion(question).find("SETERROR Wrong PIN\n"), std::string::npos)
                << "question " << question;
        }

        // The host goes on serving.
        const jsonxx::Object version = send(*host, versionRequest(false));
        EXPECT_EQ(text(version, "result"), "ok") << version.json();
        const jsonxx::Object again = send(*host, signRequest(1));
        if (row.recovers) {
            EXPECT_EQ(text(again, "result"), "ok") << again.json();
            expectVerified(again, 1, key.caPem());
        } else {
            EXPECT_EQ(text(again, "error_message"), expected);
        }
    }
}

// The module allows three tries. The first request therefore uses the three wrong PINs and ends
// with the locked message, and the right PIN on the script's fourth line is never read.
TEST_F(TokenLoginTest, WrongPinsUntilTheTokenLocksIt) {
    ProtectedKey key(KeyPlace::lockingToken, keys.path());
    pinentryScript("pin 0000\npin 1111\npin 2222\npin " + std::string(kPin) + "\n");
    auto host = startHost(environment(key));
    const std::string locked = "Failed to acquire private key. The PIN of token \"" +
                               std::string(kTokenLabel) + "\" is locked";

    const jsonxx::Object first = send(*host, signRequest(1));
    EXPECT_EQ(errorCode(first), 105) << first.json();
    EXPECT_EQ(text(first, "error_message"), locked);
    ASSERT_EQ(count(pinentryLog(), "GETPIN\n"), 3) << pinentryLog();
    // The token's count of wrong PINs reaches the question: nothing the first time, then a
    // wrong PIN with few tries left, then the last try.
    EXPECT_EQ(beforeQuestion(1).find("tries"), std::string::npos);
    EXPECT_NE(beforeQuestion(2).find("few tries are left"), std::string::npos) << beforeQuestion(2);
    EXPECT_NE(beforeQuestion(2).find("SETERROR Wrong PIN"), std::string::npos);
    EXPECT_NE(beforeQuestion(3).find("1 try left: a wrong PIN now locks the token."),
              std::string::npos)
        << beforeQuestion(3);

    // A locked token is not asked for again, even in a new host.
    const jsonxx::Object second = send(*host, signRequest(1));
    EXPECT_EQ(text(second, "error_message"), locked);
    // The first host is ended before another starts on the same token state, so the lock must come
    // from the state file and not from the host's memory.
    host.reset();
    auto another = startHost(environment(key));
    EXPECT_EQ(text(send(*another, signRequest(1)), "error_message"), locked);
    // Still three questions: neither the second request nor the new host asked again.
    EXPECT_EQ(count(pinentryLog(), "GETPIN\n"), 3);
}

// Writing the logout file makes the module drop its login, so a third request must ask again. The
// script holds two right PINs for that reason.
TEST_F(TokenLoginTest, ATokenThatLostItsLoginIsAskedAgain) {
    ProtectedKey key(KeyPlace::lockingToken, keys.path());
    // Two right PINs: one for the first login and one for the login after the reset.
    pinentryScript("pin " + std::string(kPin) + "\npin " + kPin + "\n");
    auto env = environment(key);
    env["TARN_TEST_LOGOUT_FILE"] = files.file("logout");
    auto host = startHost(env);
    for (int request = 0; request < 2; ++request) {
        const jsonxx::Object response = send(*host, signRequest(1));
        ASSERT_EQ(text(response, "result"), "ok") << response.json();
        expectVerified(response, 1, key.caPem());
    }
    EXPECT_EQ(count(pinentryLog(), "GETPIN\n"), 1);

    writeFile(files.file("logout"), "");  // the card is reset
    // NSS looks at a token's login state at most once a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    const jsonxx::Object response = send(*host, signRequest(1));
    ASSERT_EQ(text(response, "result"), "ok") << response.json();
    expectVerified(response, 1, key.caPem());
    // The first two requests shared one login, so the reset causes exactly one more question.
    EXPECT_EQ(count(pinentryLog(), "GETPIN\n"), 2);
}

// The PIN comes from the simulated pad. If the host did start the dialog, the script would cancel
// it, so success together with an empty pinentry log shows that no dialog was started.
TEST_F(TokenLoginTest, AReaderWithAPinPadAsksForThePinItself) {
    ProtectedKey key(KeyPlace::lockingToken, keys.path());
    pinentryScript("cancel\n");
    auto env = environment(key);
    env["TARN_TEST_PIN_PAD"] = kPin;  // what the user types on the pad
    auto host = startHost(env);
    const jsonxx::Object response = send(*host, signRequest(2));
    ASSERT_EQ(text(response, "result"), "ok") << response.json();
    expectVerified(response, 2, key.caPem());
    EXPECT_EQ(pinentryLog(), "");
}

// tarn-sign on a terminal of the test's, as a user runs it: the host it starts asks through the
// real pinentry on that terminal, and the user types the secret there.
class TypedSecretTest : public TokenLoginTest {
protected:
    // A wrong secret is typed first only when wrongFirst is non-empty, and the test then waits for
    // wrongError on the terminal.
    struct Typing {
        KeyPlace place;
        std::string pinentry;
        std::string prompt;      // what the dialog shows where the secret goes
        std::string transport;   // of tarn-sign
        std::string wrongFirst;  // a wrong secret typed first, and the error then shown; or ""
        std::string wrongError;
    };

    // tarn-sign signs two documents; returns what the terminal showed.
    std::string signOnTerminal(const Typing& typing) {
        ProtectedKey key(typing.place, keys.path());
        const Secret secret = key.secret();
        writeFile(files.file("one.xml"), kDocument);
        writeFile(files.file("two.xml"), kDocument);
        const std::string out = files.file("out");
        mkdir(out.c_str(), 0700);
        // The runtime folder is made owner-only before it is passed as XDG_RUNTIME_DIR.
        chmod(runtime.path().c_str(), 0700);
        auto env = hostEnvironment(home.path());
        key.addTo(env);
        env["TARN_VERBOSE_LOGGING"] = "ON";
        env["TARN_PINENTRY"] = typing.pinentry;
        env["TERM"] = "xterm";
        env["XDG_RUNTIME_DIR"] = runtime.path();
        TerminalSession terminal(
            TARN_SIGN_PATH,
            {"sign", typing.transport, "--name", kName, "--email", kEmail, "--abn", kAbn, "--aki",
             hexText(defaultAki()), files.file("one.xml"), files.file("two.xml"), "-o", out},
            env);
        EXPECT_TRUE(terminal.waitFor(typing.prompt)) << terminal.shown();
        if (!typing.wrongFirst.empty()) {
            // The dialog's input is completed with a carriage return, as a terminal sends when
            // Enter is pressed.
            terminal.type(typing.wrongFirst + "\r");
            EXPECT_TRUE(terminal.waitFor(typing.wrongError)) << terminal.shown();
        }
        terminal.type(secret.value + "\r");
        // Status 0 means both documents were signed after the dialog.
        EXPECT_EQ(terminal.waitExit(), 0) << terminal.shown();

        const std::string shown = terminal.shown();
        EXPECT_NE(shown.find("signed " + files.file("two.xml") + " -> " + out + "/two.xml"),
                  std::string::npos)
            << shown;
        // The client's output names the token that held the key.
        EXPECT_NE(shown.find(", token " + secret.token), std::string::npos) << shown;
        // Checked on everything the terminal showed, so an echoed secret would be caught, just as
        // a logged one is caught in the host's log.
        EXPECT_EQ(shown.find(secret.value), std::string::npos) << "the secret was echoed";
        EXPECT_EQ(hostLog().find(secret.value), std::string::npos) << "the secret was logged";
        expectFileVerified(out + "/one.xml", key.caPem());
        expectFileVerified(out + "/two.xml", key.caPem());
        return shown;
    }

    TempDir runtime{"tarn-pin-run"};
};

// The protected database's password goes over the stdio transport, with a wrong password typed
// first.
TEST_F(TypedSecretTest, ThePasswordOfAProtectedDatabaseTypedIntoPinentryTty) {
    const std::string shown =
        signOnTerminal({KeyPlace::protectedDatabase, "/usr/bin/pinentry-tty",
                        "Password:", "--stdio", "not-the-password", "Wrong password"});
    // pinentry-tty shows the question as plain text, twice: the second time after the error.
    EXPECT_EQ(count(shown,
                    "Please enter the password of the certificate database (token "
                    "\"NSS Certificate DB\") to sign with the certificate \"" +
                        std::string(kName) + "\""),
              2)
        << shown;
}

// The token's PIN goes over the named-pipes transport and is typed right the first time.
TEST_F(TypedSecretTest, ThePinOfASoftHsmTokenTypedIntoPinentryCurses) {
    signOnTerminal({KeyPlace::token, "/usr/bin/pinentry-curses", "PIN:", "--named-pipes", "", ""});
}

// tarn-sign's version command with selector flags reports the token of the matching certificate,
// and the empty pinentry log shows that it did so without a login.
TEST_F(TokenLoginTest, TarnSignVersionNamesTheTokenWithoutAsking) {
    ProtectedKey key(KeyPlace::token, keys.path());
    auto env = environment(key);
    const ProgramRun run = runProgram(TARN_SIGN_PATH,
                                      {"version", "--stdio", "--name", kName, "--email", kEmail,
                                       "--abn", kAbn, "--aki", hexText(defaultAki())},
                                      env);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\"cert_token\": \"" + std::string(kTokenLabel) + "\""),
              std::string::npos)
        << run.out;
    EXPECT_EQ(pinentryLog(), "");
}

}  // namespace
