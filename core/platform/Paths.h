#pragma once
// File and directory helpers. Paths are built with the native separator;
// the file names themselves (LOGS, DEBUG.WRI, ...) are kept as given.
#include <string>

namespace qv {

std::string JoinPath(const std::string& directory, const std::string& name);
std::string CurrentDirectory();
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// Creates the directory unless it exists; true when it exists afterwards.
bool EnsureDirectory(const std::string& path);
// A missing file is no error: true when no file is left at the path.
bool DeleteFileIfPresent(const std::string& path);
bool CopyFileOver(const std::string& from, const std::string& to);
bool MoveFileOver(const std::string& from, const std::string& to);
// Whole file as bytes; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& contents);
// Replaces the file with exactly these bytes.
bool WriteWholeFile(const std::string& path, const std::string& contents);
std::string FileNameOf(const std::string& path);
std::string DirectoryOf(const std::string& path);

}  // namespace qv
