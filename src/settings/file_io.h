// Whole-file reading and crash-safe replacement of a file.
#pragma once

#include <string>
#include <string_view>

namespace settings {

// The outcome of a file operation: ok, or the error number and the file it concerns.
struct FileStatus {
    std::string path;
    int error = 0;

    bool ok() const { return error == 0; }
    // "<path>: <reason>", for showing to the user; empty when ok.
    std::string message() const;
};

struct FileContent {
    bool exists = false;
    std::string bytes;
    FileStatus status;  // ok also when the file does not exist
};

FileContent ReadWholeFile(const std::string& path);

// Writes bytes to a sibling file, flushes it to disk and renames it over path, so a crash at any
// point leaves either the old file or the new one, never a cut one. An existing file keeps its
// permission bits. On failure the old file is untouched and no sibling file is left behind.
FileStatus ReplaceFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace settings
