// wine-certstore: puts test certificates, with their RSA private keys, into the current
// user's "MY" store of a Wine prefix (or of Windows), and clears or lists that store.
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "files.hpp"
#include "pem.hpp"
#include "store_commands.hpp"
#include "text.hpp"

namespace {

using namespace tarn::wintest;

constexpr int kUsageStatus = 2;

int usage() {
    std::cerr
        << "usage:\n"
           "  wine-certstore add CERT KEY [--provider NAME] [--provider-type N]\n"
           "      CERT: certificate (PEM or DER); KEY: its PKCS#1 RSA private key (PEM or\n"
           "      DER). The key goes into a container of its own (Enhanced RSA and AES\n"
           "      provider, AT_SIGNATURE); the certificate's key provider info names\n"
           "      NAME and N (default: Microsoft Enhanced RSA and AES Cryptographic\n"
           "      Provider, 24).\n"
           "  wine-certstore add-cert CERT      the certificate without a key\n"
           "  wine-certstore delete-key CERT    deletes the certificate's key container, not its\n"
           "                                    key provider info\n"
           "  wine-certstore clear              deletes every certificate and its test key\n"
           "  wine-certstore list               one line per certificate\n";
    return kUsageStatus;
}

int add(const std::vector<std::string>& args) {
    if (args.size() < 2) return usage();
    ProviderChoice provider{L"Microsoft Enhanced RSA and AES Cryptographic Provider", 24};
    for (std::size_t i = 2; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) return usage();
        if (args[i] == "--provider") {
            provider.name = widen(args[i + 1]);
        } else if (args[i] == "--provider-type") {
            provider.type = static_cast<DWORD>(std::stoul(args[i + 1]));
        } else {
            return usage();
        }
    }
    const auto certificate = derFromPemOrDer(readFile(args[0]), "certificate " + args[0]);
    const auto key = derFromPemOrDer(readFile(args[1]), "key " + args[1]);
    addCertificateWithKey(certificate, key, provider, std::cout);
    return EXIT_SUCCESS;
}

int run(const std::vector<std::string>& args) {
    if (args.empty()) return usage();
    const std::string& command = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "add") return add(rest);
    if (command == "add-cert" && rest.size() == 1) {
        addCertificate(derFromPemOrDer(readFile(rest[0]), "certificate " + rest[0]), std::cout);
        return EXIT_SUCCESS;
    }
    if (command == "delete-key" && rest.size() == 1) {
        deleteKeyOf(derFromPemOrDer(readFile(rest[0]), "certificate " + rest[0]), std::cout);
        return EXIT_SUCCESS;
    }
    if (command == "clear" && rest.empty()) {
        std::cout << "deleted " << clearStore() << " certificates\n";
        return EXIT_SUCCESS;
    }
    if (command == "list" && rest.empty()) {
        listStore(std::cout);
        return EXIT_SUCCESS;
    }
    return usage();
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& error) {
        std::cerr << "wine-certstore: " << error.what() << '\n';
        return EXIT_FAILURE;
    }
}
