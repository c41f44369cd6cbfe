#pragma once

#include <string>
#include <string_view>

// Writes bytes to a new file beside fileName, flushes it to the disk and renames it over
// fileName, so that an existing file is replaced only by a complete new one and stays as
// it was on any failure. Returns the reason of a failure (the system's message), or an
// empty text on success. A short write (a full disk, a file size limit) is a failure, and
// so is a fileName that names anything but a regular file (a FIFO, a device, a folder),
// which is never opened. A link is replaced by the new file, not followed.
std::string WriteFileReplacing(const std::string& fileName, std::string_view bytes);
