#pragma once

#include <string>
#include <vector>

// The site patterns of an allow-list file's text: the strings of the array "allowed_sites"
// of the root object, in order (elements that are not strings are skipped; of repeated
// members the first counts). The text must be one standard JSON value and nothing else but
// white space: no comments, no trailing commas, no byte-order mark, UTF-8 only. Any fault,
// or a root that is not an object, gives no patterns at all.
//
// The reader keeps its place in nested values on a list of its own, so no nesting depth can
// exhaust the stack.
std::vector<std::string> readSitePatterns(const std::string& text);
