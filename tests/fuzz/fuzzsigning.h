#pragma once

#include <string>
#include <vector>

#include "jsonxx.h"

// What the fuzz targets that sign share, set up once per process: logging off, a fresh NSS
// database holding one test certificate with its key (TARN_NSS_DB), the signer loaded, that
// certificate selected, and a local file whose content no answer may ever hold.
namespace fuzzsigning {

void prepare();
// The "user_details" that select the test certificate.
jsonxx::Object userDetails();
// The local file (seeds refer to it by this path) and its content.
constexpr const char* localFilePath = "/tmp/tarn-fuzz-local-file.txt";
constexpr const char* localFileContent = "tarn-fuzz-local-file-content-5b1c7e";
// Aborts when the output holds the local file's content that none of the texts the input
// carried holds (the fuzzer learns the content from the comparison and may put it in the
// input itself).
void checkNoLocalContent(const std::string& output, const std::vector<std::string>& carried);

}  // namespace fuzzsigning
