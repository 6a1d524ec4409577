// Whether a file's bytes are a whole shared object of this machine's ELF class: a file cut
// short maps pages past its end, and the loader then dies of SIGBUS instead of failing.
#pragma once

#include <cstddef>
#include <span>

namespace iphlp {

// True when the header, the program and section header tables and every segment and section
// that takes bytes from the file lie inside `file`. Reads only inside it.
bool IsWholeSharedObject(std::span<const std::byte> file);

// Maps the file read-only and checks it; false when it cannot be opened or is no regular file.
bool IsWholeSharedObjectFile(const char* path);

}  // namespace iphlp
