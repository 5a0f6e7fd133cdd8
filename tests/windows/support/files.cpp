/*
 * Reads and writes whole files in binary mode, and throws std::runtime_error naming the path on
 * failure.
 */
#include "files.hpp"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tarn::wintest {

std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
    // Only bad() means a read error; reaching the end sets eof and fail, which is normal here.
    if (in.bad()) throw std::runtime_error("cannot read " + path);
    return bytes;
}

void writeFile(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    // Closing flushes, so a failed open, write or flush each shows in the stream state checked
    // next.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace tarn::wintest
