/*
 * Replaces a file's content by way of a temporary file in the same folder. The steps form a chain
 * around one error variable: the first failure is kept, the later steps are skipped except for
 * closing the descriptor, and the end removes the temporary file and turns the number into text.
 */
#include "data/FileReplace.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

std::string SystemReason(int error)
{
    return std::strerror(error);
}

// The permissions of the file it replaces, or those a new file gets from the umask.
mode_t TargetMode(const std::string& fileName)
{
    struct stat existing {
    };
    if (stat(fileName.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        return existing.st_mode & 07777;
    // The umask can be read only by setting another, so it is put back at once. With 022 a new
    // file gets 0666 & ~022 = 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

std::string WriteFileReplacing(const std::string& fileName, std::string_view bytes)
{
    if (fileName.empty())
        return SystemReason(ENOENT);
    const std::size_t slash = fileName.rfind('/');
    // Keeping the slash makes the folder of "/x" read "/" and not an empty text.
    const std::string folder = slash == std::string::npos ? std::string(".") : fileName.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    if (base.empty())
        return SystemReason(EISDIR);
    // A FIFO or a device is no file to replace, and opening one could block.
    struct stat target {
    };
    if (stat(fileName.c_str(), &target) == 0 && !S_ISREG(target.st_mode))
        return S_ISDIR(target.st_mode) ? SystemReason(EISDIR) : std::string("Not a regular file");

    // The same folder means the same file system, which rename needs. "out/a.csv" gives
    // "out/.a.csv.XXXXXX", and mkstemp writes its choice over the X's in the buffer.
    std::string pattern = folder + (folder.back() == '/' ? "" : "/") + "." + base + ".XXXXXX";
    std::vector<char> tempName(pattern.begin(), pattern.end());
    tempName.push_back('\0');
    const int fd = mkstemp(tempName.data());
    if (fd < 0)
        return SystemReason(errno);

    int error = 0;
    if (fchmod(fd, TargetMode(fileName)) != 0)
        error = errno;
    std::size_t written = 0;
    while (error == 0 && written < bytes.size()) {
        const ssize_t result = write(fd, bytes.data() + written, bytes.size() - written);
        if (result < 0 && errno == EINTR)
            continue;
        // A result of 0 counts as an error, or the loop would go round without progress.
        if (result <= 0)
            error = result < 0 ? errno : EIO;
        else
            written += static_cast<std::size_t>(result);
    }
    // The data must reach the disk before the rename gives them the final name.
    if (error == 0 && fsync(fd) != 0)
        error = errno;
    if (close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && rename(tempName.data(), fileName.c_str()) != 0)
        error = errno;
    if (error != 0) {
        unlink(tempName.data());
        return SystemReason(error);
    }
    return {};
}
