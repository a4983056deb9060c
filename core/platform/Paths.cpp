/*
 * Thin wrappers over std::filesystem and file streams; each passes an error_code or checks the
 * stream, so failures come back as false or a fallback value instead of exceptions.
 */
#include "platform/Paths.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace qv {

std::string JoinPath(const std::string& directory, const std::string& name) {
    // An empty folder gives the name alone, with no separator in front.
    if (directory.empty()) return name;
    return (fs::path(directory) / name).string();
}

std::string CurrentDirectory() {
    std::error_code ec;
    auto p = fs::current_path(ec);
    // "." when the current folder cannot be read.
    return ec ? std::string(".") : p.string();
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool DirectoryExists(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool EnsureDirectory(const std::string& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) return true;
    fs::create_directories(path, ec);
    // The result is taken from the folder itself, since create_directories also returns false when
    // nothing had to be created.
    return fs::is_directory(path, ec);
}

bool DeleteFileIfPresent(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
    // True also for a path that never existed; false only when it is still there.
    return !fs::exists(path, ec);
}

bool CopyFileOver(const std::string& from, const std::string& to) {
    std::error_code ec;
    return fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec) && !ec;
}

bool MoveFileOver(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (!ec) return true;
    // Across file systems a rename fails: copy, then remove the source.
    if (!CopyFileOver(from, to)) return false;
    fs::remove(from, ec);
    // Success is reported once the copy is made, even when removing the source fails.
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& contents) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    contents = buffer.str();
    // An empty file gives empty contents and true.
    return !in.bad();
}

bool WriteWholeFile(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    return static_cast<bool>(out);
}

std::string FileNameOf(const std::string& path) { return fs::path(path).filename().string(); }

std::string DirectoryOf(const std::string& path) { return fs::path(path).parent_path().string(); }

}  // namespace qv
