#pragma once

#include <string>
#include <vector>

#include "commandline.h"
#include "jsonxx.h"

// Builds the host's requests from the command line.
class RequestBuilder {
public:
    explicit RequestBuilder(const CommandLine& line) : line(line) {}

    jsonxx::Object version() const;
    // One document per file, each with its bytes and the file's name as "id".
    jsonxx::Object sign(const std::vector<std::string>& documents) const;

private:
    jsonxx::Object withSettings(const std::string& type) const;
    jsonxx::Object userDetails() const;

    const CommandLine& line;
};
