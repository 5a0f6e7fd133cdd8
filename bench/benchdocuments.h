#pragma once

#include <cstddef>
#include <string>

// The documents the signing benchmarks sign, the same for the host and for its peers.
namespace benchdocuments {

// About 200 bytes: a form with a few fields in each signed element.
std::string small(int n);
// About 2 KB, most of it in the two signed elements.
std::string twoKilobytes(int n);
// One document whose sign request stays just under the 10 MiB frame limit.
std::string large();
// Both signed elements, with CounterpartData holding elements nested to the given depth.
std::string nested(std::size_t depth);

}  // namespace benchdocuments
