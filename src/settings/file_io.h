// Bounded whole-file reading and crash-safe replacement of a file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace settings {

// Why a file was left alone although the system would have allowed the operation.
enum class FileRefusal {
    kNone,
    kReadOnly,  // its permission bits say no one may write it
    kTooLarge,  // beyond the size the reader takes
    kNotAFile,  // a device, a pipe or a socket
};

// The outcome of a file operation: ok, or the error number or refusal and the file it concerns.
struct FileStatus {
    std::string path;
    int error = 0;
    FileRefusal refusal = FileRefusal::kNone;
    std::size_t size_limit = 0;  // for kTooLarge: the limit that was passed

    bool ok() const { return error == 0 && refusal == FileRefusal::kNone; }
    // "<path>: <reason>", for showing to the user; empty when ok.
    std::string message() const;
};

struct FileContent {
    bool exists = false;
    std::string bytes;
    FileStatus status;  // ok also when the file does not exist
};

// Reads a regular file of at most max_bytes bytes; a larger one, or one that is not a regular file,
// is refused without being read (bytes stay empty). The bytes have room for spare_bytes more, so
// a caller that adds a little does not copy them all.
FileContent ReadWholeFile(const std::string& path, std::size_t max_bytes,
                          std::size_t spare_bytes = 0);

// A symbolic link's final target (links to links followed); path itself when it is no link. The
// target need not exist. Not ok for a loop of links.
FileStatus FinalLinkTarget(const std::string& path, std::string& target);

// Writes bytes to a sibling file, flushes it to disk and renames it over path, so a crash at any
// point leaves either the old file or the new one, never a cut one. A symbolic link is followed:
// its target is replaced, in the target's folder. An existing file keeps its permission bits, and
// one whose permission bits allow no writing is refused. Sibling files that an earlier save left
// behind when it was killed are removed. On failure the old file is untouched and no sibling file
// of this save is left behind. In a folder that cannot take a new file, a file the user may write
// is written over in place (cut to its new length only once the new text is in); a missing file
// there gives an error that names the folder.
FileStatus ReplaceFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace settings
