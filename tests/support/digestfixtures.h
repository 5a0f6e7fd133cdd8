#pragma once

#include <string>
#include <vector>

// The documents of tests/fixtures/digests and their signed copies, whose DigestValues every
// build must give again.
namespace digestfixtures {

// The fixture folder.
std::string folder();
// NAME of every NAME.xml in the folder, sorted.
std::vector<std::string> names();
// The text of every DigestValue element of a signed document, in document order.
std::vector<std::string> digestValues(const std::string& xml);

}  // namespace digestfixtures
