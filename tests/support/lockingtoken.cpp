// A PKCS#11 module of the tests that behaves like a smart card which locks its PIN: it passes
// every call to SoftHSM2, counts wrong user PINs and reports the count in the token's flags as
// a card does (a wrong PIN entered, one try left, locked). Once locked, no PIN logs in. It can
// also lose its login, as a card that was reset does.
//
//   TARN_TEST_PKCS11_LIBRARY  the module it passes calls to (default: SoftHSM2's)
//   TARN_TEST_PIN_TRIES       wrong PINs that lock the PIN (default 3)
//   TARN_TEST_PIN_STATE       a file that keeps the count of wrong PINs between processes, as
//                             the card keeps it; without it the count lasts for the process
//   TARN_TEST_LOGOUT_FILE     when this file exists, the next look at a session's state logs
//                             the token out first (and removes the file)
//   TARN_TEST_PIN_PAD         a PIN typed on the reader's PIN pad: the token says it has one
//                             (a protected authentication path) and a login without a PIN
//                             gets this one
#include <dlfcn.h>
#include <pkcs11.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

const char kDefaultLibrary[] = "/usr/lib/softhsm/libsofthsm2.so";

CK_FUNCTION_LIST_PTR inner = nullptr;
CK_FUNCTION_LIST wrapper;
int wrongInMemory = 0;

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

int allowedTries() {
    const int tries = std::atoi(variable("TARN_TEST_PIN_TRIES").c_str());
    return tries > 0 ? tries : 3;
}

int wrongPins() {
    const std::string path = variable("TARN_TEST_PIN_STATE");
    if (path.empty()) return wrongInMemory;
    std::ifstream state(path);
    int wrong = 0;
    state >> wrong;
    return wrong;
}

void setWrongPins(int wrong) {
    wrongInMemory = wrong;
    const std::string path = variable("TARN_TEST_PIN_STATE");
    if (!path.empty()) std::ofstream(path, std::ios::trunc) << wrong << "\n";
}

CK_RV login(CK_SESSION_HANDLE session, CK_USER_TYPE user, CK_UTF8CHAR_PTR pin, CK_ULONG length) {
    if (user != CKU_USER) return inner->C_Login(session, user, pin, length);
    const int wrong = wrongPins();
    if (wrong >= allowedTries()) return CKR_PIN_LOCKED;
    std::string padPin = variable("TARN_TEST_PIN_PAD");
    if (pin == nullptr && !padPin.empty()) {
        pin = reinterpret_cast<CK_UTF8CHAR_PTR>(padPin.data());
        length = padPin.size();
    }
    const CK_RV result = inner->C_Login(session, user, pin, length);
    if (result == CKR_PIN_INCORRECT) {
        setWrongPins(wrong + 1);
    } else if (result == CKR_OK || result == CKR_USER_ALREADY_LOGGED_IN) {
        setWrongPins(0);
    }
    return result;
}

CK_RV sessionInfo(CK_SESSION_HANDLE session, CK_SESSION_INFO_PTR info) {
    const std::string logout = variable("TARN_TEST_LOGOUT_FILE");
    if (!logout.empty() && std::remove(logout.c_str()) == 0) inner->C_Logout(session);
    return inner->C_GetSessionInfo(session, info);
}

CK_RV tokenInfo(CK_SLOT_ID slot, CK_TOKEN_INFO_PTR info) {
    const CK_RV result = inner->C_GetTokenInfo(slot, info);
    if (result != CKR_OK) return result;
    const int wrong = wrongPins();
    const int left = allowedTries() - wrong;
    info->flags &= ~(CKF_USER_PIN_COUNT_LOW | CKF_USER_PIN_FINAL_TRY | CKF_USER_PIN_LOCKED);
    if (wrong > 0) info->flags |= CKF_USER_PIN_COUNT_LOW;
    if (left == 1) info->flags |= CKF_USER_PIN_FINAL_TRY;
    if (left <= 0) info->flags |= CKF_USER_PIN_LOCKED;
    if (!variable("TARN_TEST_PIN_PAD").empty()) info->flags |= CKF_PROTECTED_AUTHENTICATION_PATH;
    return CKR_OK;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) CK_RV C_GetFunctionList(
    CK_FUNCTION_LIST_PTR_PTR list) {
    if (list == nullptr) return CKR_ARGUMENTS_BAD;
    if (inner == nullptr) {
        std::string path = variable("TARN_TEST_PKCS11_LIBRARY");
        if (path.empty()) path = kDefaultLibrary;
        void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return CKR_GENERAL_ERROR;
        auto getList =
            reinterpret_cast<CK_C_GetFunctionList>(::dlsym(library, "C_GetFunctionList"));
        if (getList == nullptr || getList(&inner) != CKR_OK) return CKR_GENERAL_ERROR;
        wrapper = *inner;
        wrapper.C_Login = login;
        wrapper.C_GetTokenInfo = tokenInfo;
        wrapper.C_GetSessionInfo = sessionInfo;
    }
    *list = &wrapper;
    return CKR_OK;
}
