/*
 * Gives the group read and write in two ways: through the creation mask for files made later, and
 * per open file for files this process owns.
 */
#include "util/sharedfiles.h"

#include <sys/stat.h>
#include <unistd.h>

namespace vaha {

void shareNewFilesWithGroup() {
    // The mask can only be read by setting it, so it is set to 0 and restored at once.
    const mode_t current = ::umask(0);
    ::umask(current & ~mode_t(S_IRWXG));
}

bool letGroupWrite(int fd) {
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0)
        return false;
    constexpr mode_t groupReadWrite = S_IRGRP | S_IWGRP;
    if ((status.st_mode & groupReadWrite) == groupReadWrite)
        return true;
    if (status.st_uid != ::geteuid())
        return false;
    return ::fchmod(fd, (status.st_mode & 07777) | groupReadWrite) == 0;
}

} // namespace vaha
