/*
 * Makes a unique directory with mkdtemp and removes it recursively on destruction. ReadFileOrEmpty
 * returns a file's bytes.
 */
#include "TempDir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qv::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qvtest-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    path_ = made ? std::string(made) : pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing.
    std::filesystem::remove_all(path_, ec);
}

std::string ReadFileOrEmpty(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    // A file that cannot be opened yields an empty string.
    s << in.rdbuf();
    return s.str();
}

}  // namespace qv::test
