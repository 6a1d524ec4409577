// flock that waits through signals: a stop signal arriving while an instance waits for a lock
// must not be taken for a failed lock.
#pragma once

#include <sys/file.h>

#include <cerrno>

namespace settings {

inline int LockFile(int fd, int operation) {
    int rc = 0;
    do {
        rc = ::flock(fd, operation);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

}  // namespace settings
