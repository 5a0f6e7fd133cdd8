#pragma once

#include <string>

// File names and whole-file input and output for the client.
namespace filepath {

// The last component of a path.
std::string baseName(const std::string& path);
// Where the signed copy of an input goes: DIR/NAME with an output folder, else NAME with
// ".signed" before its extension, next to the input.
std::string signedOutputPath(const std::string& input, const std::string& outputFolder);
// Whole content of a file, or of standard input for "-"; throws std::runtime_error.
std::string readAll(const std::string& path);
// Writes the bytes to a new file (replacing an old one); throws std::runtime_error.
void writeAll(const std::string& path, const std::string& bytes);

}  // namespace filepath
