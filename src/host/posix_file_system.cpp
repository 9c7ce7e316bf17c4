#include "host/posix_file_system.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// O_NONBLOCK keeps a named pipe of the file's name from hanging the program;
// it has no effect on a regular file, and anything else is refused.
int PosixFileSystem::createFile(const std::string& diskName)
{
    const int handle =
        ::open(diskName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (handle < 0) {
        return -errno;
    }
    struct stat status {};
    if (::fstat(handle, &status) != 0) {
        const int error = errno;
        ::close(handle);
        return -error;
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(handle);
        return -EACCES;
    }
    return handle;
}

long PosixFileSystem::writeBytes(int handle, const char* data, std::size_t size)
{
    ssize_t written = 0;
    do {
        written = ::write(handle, data, size);
    } while (written < 0 && errno == EINTR);
    return written < 0 ? -errno : static_cast<long>(written);
}

int PosixFileSystem::syncFile(int handle)
{
    int result = 0;
    do {
        result = ::fsync(handle);
    } while (result < 0 && errno == EINTR);
    return result < 0 ? -errno : 0;
}

// The descriptor is gone after close even when it reports EINTR, and the data
// was synced before, so EINTR is not a failure.
int PosixFileSystem::closeFile(int handle)
{
    if (::close(handle) < 0 && errno != EINTR) {
        return -errno;
    }
    return 0;
}
