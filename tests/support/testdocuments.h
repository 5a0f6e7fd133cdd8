#pragma once

#include <string>

// Documents that sign requests carry in tests.
namespace testdocuments {

// Namespaces, attributes, comments, CDATA, an entity and non-ASCII text inside and outside
// the two signed elements; "100.00" stands inside CounterpartData only.
extern const char rich[];
// The two signed elements and nothing else.
extern const char small[];
// A DOCTYPE whose entities expand, nine levels of ten references each, to a billion.
std::string entityBomb();

}  // namespace testdocuments
