#include "platform/foundation/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace foundation {

namespace {

std::string describe(const std::string& what, const std::filesystem::path& path, int err) {
    return what + " " + path.string() + " (" + std::strerror(err) + ")";
}

// A name nobody can guess ahead of the write: 64 random bits in hexadecimal.
std::string randomSuffix() {
    unsigned char bytes[8] = {};
    size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        got += static_cast<size_t>(n);
    }
    char text[2 * sizeof bytes + 1];
    for (size_t i = 0; i < sizeof bytes; ++i) std::snprintf(text + 2 * i, 3, "%02x", bytes[i]);
    return text;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
    auto fail = [&](const std::string& what, const std::filesystem::path& which, int err) {
        if (error) *error = describe(what, which, err);
        return false;
    };
    std::filesystem::path temporary;
    int fd = -1;
    // A clash with a name already there (a planted link included) only means trying another.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = path;
        temporary += ".tmp-" + randomSuffix();
        do {
            fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0 && errno != EEXIST) return fail("cannot create a file beside", path, errno);
    }
    if (fd < 0) return fail("cannot create a file beside", path, EEXIST);
    bool ok = writeAll(fd, bytes);
    int err = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return fail("cannot write", path, err);
    }
    return true;
}

FileLock::FileLock(const std::filesystem::path& path, std::chrono::milliseconds wait) {
    // O_NONBLOCK: a FIFO planted at the name must not hold up the open; it is refused below.
    do {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
        error_ = describe("cannot open the lock file", path, errno);
        return;
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        error_ = "the lock file is not a regular file: " + path.string();
        ::close(fd_);
        fd_ = -1;
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            state_ = State::held;
            return;
        }
        const int err = errno;
        if (err == EINTR) continue;
        if (err != EWOULDBLOCK) {
            error_ = describe("cannot lock", path, err);
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            state_ = State::busy;
            error_ = "another process holds " + path.string();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::close(fd_);
    fd_ = -1;
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the file releases the lock
}

}  // namespace foundation
