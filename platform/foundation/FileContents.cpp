#include "platform/foundation/FileContents.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace foundation {

namespace {

struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

FileContents refused(const std::filesystem::path& path, const std::string& why) {
    FileContents result;
    result.error = why + ": " + path.string();
    return result;
}

}  // namespace

FileContents readRegularFile(const std::filesystem::path& path, size_t maxBytes) {
    Descriptor file;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer forever.
    do {
        file.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (file.fd < 0 && errno == EINTR);
    if (file.fd < 0) {
        const int err = errno;
        FileContents result = refused(path, std::string("cannot open (") + std::strerror(err) + ")");
        result.missing = err == ENOENT || err == ENOTDIR;
        return result;
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) return refused(path, "cannot inspect");
    if (!S_ISREG(info.st_mode)) return refused(path, "not a regular file");
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        return refused(path, "larger than " + std::to_string(maxBytes) + " bytes");
    }

    std::string bytes;
    bytes.resize(static_cast<size_t>(info.st_size));
    size_t used = 0;
    for (;;) {
        // One byte of headroom past the cap tells a file that grew beyond it while we read. The
        // size the file had when opened is read in place; only a file that grew since makes the
        // buffer grow (a probe of one byte first, so that the usual end of file copies nothing).
        if (used == bytes.size()) {
            if (bytes.size() > maxBytes) return refused(path, "larger than " + std::to_string(maxBytes) + " bytes");
            char probe;
            ssize_t n;
            do {
                n = ::read(file.fd, &probe, 1);
            } while (n < 0 && errno == EINTR);
            if (n < 0) return refused(path, std::string("cannot read (") + std::strerror(errno) + ")");
            if (n == 0) break;
            bytes.resize(std::min(maxBytes + 1, std::max<size_t>(bytes.size() * 2, 4096)));
            bytes[used++] = probe;
            continue;
        }
        const ssize_t n = ::read(file.fd, bytes.data() + used, bytes.size() - used);
        if (n < 0) {
            if (errno == EINTR) continue;
            return refused(path, std::string("cannot read (") + std::strerror(errno) + ")");
        }
        if (n == 0) break;
        used += static_cast<size_t>(n);
    }
    if (used > maxBytes) return refused(path, "larger than " + std::to_string(maxBytes) + " bytes");
    bytes.resize(used);
    FileContents result;
    result.bytes = std::move(bytes);
    return result;
}

}  // namespace foundation
