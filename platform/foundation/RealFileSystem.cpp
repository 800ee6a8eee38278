// The operating system's file system (FileSystem.h): each operation straight to the kernel.
#include "platform/foundation/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace foundation {

namespace fs = std::filesystem;

namespace {

std::string describe(const std::string& what, const fs::path& path, int err) {
    return what + " " + path.string() + " (" + std::strerror(err) + ")";
}

struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

FileContents refused(const fs::path& path, const std::string& why) {
    FileContents result;
    result.error = why + ": " + path.string();
    return result;
}

// Opens `path` for reading when it is a regular file, with its length in `size`; else the refusal.
std::optional<FileContents> openRegular(const fs::path& path, Descriptor& file, uint64_t& size) {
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
    size = static_cast<uint64_t>(info.st_size);
    return std::nullopt;
}

// Reads into `bytes` from the start until the end of the file or `bytes` is full; the count read.
std::optional<size_t> readInto(int fd, std::string& bytes, size_t used) {
    while (used < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        used += static_cast<size_t>(n);
    }
    return used;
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

// Why the thing at `path`, links followed, may not be replaced by a write: only a regular file may
// (a link to one is replaced itself, as is a link to nothing). A device, a FIFO, a socket or a
// folder named as the target is refused, so that a writer run by root never swaps a node such as
// /dev/null for a file. Nothing when the path may be written.
std::optional<std::string> refusalToReplace(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return std::nullopt;
    return "cannot write " + path.string() + " (not a regular file)";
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

FileStatus::Kind kindOf(mode_t mode) {
    if (S_ISREG(mode)) return FileStatus::Kind::regular;
    if (S_ISDIR(mode)) return FileStatus::Kind::directory;
    return FileStatus::Kind::other;
}

class RealFileSystem final : public FileSystem {
public:
    FileContents readFile(const fs::path& path, size_t maxBytes) override;
    FileContents readFileStart(const fs::path& path, size_t count) override;
    bool writeFileAtomically(const fs::path& path, std::string_view bytes, std::string* error) override;
    FileStatus status(const fs::path& path) override;
    std::unique_ptr<FileBlocks> openBlocks(const fs::path& path, size_t maxBytes, std::string& error) override {
        return FileBlocks::openDirectly(path, maxBytes, error);
    }
    FileLock lock(const fs::path& path, std::chrono::milliseconds wait) override;
    std::optional<std::vector<FolderEntry>> listFolder(const fs::path& path, std::string* error) override;
    fs::path resolvePath(const fs::path& path) override {
        std::error_code ec;
        fs::path absolute = fs::absolute(path, ec);
        if (ec) absolute = path;
        if (fs::path real = fs::canonical(absolute, ec); !ec) return real;
        return absolute.lexically_normal();
    }
    fs::path executablePath() override;
};

FileContents RealFileSystem::readFile(const fs::path& path, size_t maxBytes) {
    Descriptor file;
    uint64_t size = 0;
    if (auto refusal = openRegular(path, file, size)) return std::move(*refusal);
    const std::string tooLarge = "larger than " + std::to_string(maxBytes) + " bytes";
    if (size > maxBytes) return refused(path, tooLarge);

    std::string bytes;
    bytes.resize(static_cast<size_t>(size));
    size_t used = 0;
    for (;;) {
        const std::optional<size_t> now = readInto(file.fd, bytes, used);
        if (!now) return refused(path, std::string("cannot read (") + std::strerror(errno) + ")");
        used = *now;
        if (used < bytes.size()) break;
        // The size the file had when opened is read in place; only a file that grew since makes
        // the buffer grow (a probe of one byte first, so that the usual end of file copies
        // nothing). One byte of headroom past the cap tells a file that grew beyond it.
        if (bytes.size() > maxBytes) return refused(path, tooLarge);
        char probe;
        ssize_t n;
        do {
            n = ::read(file.fd, &probe, 1);
        } while (n < 0 && errno == EINTR);
        if (n < 0) return refused(path, std::string("cannot read (") + std::strerror(errno) + ")");
        if (n == 0) break;
        bytes.resize(std::min(maxBytes + 1, std::max<size_t>(bytes.size() * 2, 4096)));
        bytes[used++] = probe;
    }
    if (used > maxBytes) return refused(path, tooLarge);
    bytes.resize(used);
    FileContents result;
    result.bytes = std::move(bytes);
    return result;
}

FileContents RealFileSystem::readFileStart(const fs::path& path, size_t count) {
    Descriptor file;
    uint64_t size = 0;
    if (auto refusal = openRegular(path, file, size)) return std::move(*refusal);
    std::string bytes(count, '\0');
    const std::optional<size_t> used = readInto(file.fd, bytes, 0);
    if (!used) return refused(path, std::string("cannot read (") + std::strerror(errno) + ")");
    bytes.resize(*used);
    FileContents result;
    result.bytes = std::move(bytes);
    return result;
}

bool RealFileSystem::writeFileAtomically(const fs::path& path, std::string_view bytes, std::string* error) {
    auto fail = [&](const std::string& what, const fs::path& which, int err) {
        if (error) *error = describe(what, which, err);
        return false;
    };
    auto refuse = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    if (auto refusal = refusalToReplace(path)) return refuse(std::move(*refusal));
    fs::path temporary;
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
    // Looked at again just before the rename: something may have taken the name meanwhile.
    std::optional<std::string> refusal = ok ? refusalToReplace(path) : std::nullopt;
    if (ok && !refusal && ::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok || refusal) {
        ::unlink(temporary.c_str());
        return refusal ? refuse(std::move(*refusal)) : fail("cannot write", path, err);
    }
    return true;
}

FileStatus RealFileSystem::status(const fs::path& path) {
    FileStatus status;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        status.error = describe("cannot look at", path, errno);
        return status;
    }
    status.kind = kindOf(info.st_mode);
    status.size = static_cast<uint64_t>(info.st_size);
    status.device = static_cast<uint64_t>(info.st_dev);
    status.inode = static_cast<uint64_t>(info.st_ino);
    status.modifiedNanoseconds = static_cast<int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    status.changedNanoseconds = static_cast<int64_t>(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec;
    return status;
}

FileLock RealFileSystem::lock(const fs::path& path, std::chrono::milliseconds wait) {
    Descriptor file;
    // O_NONBLOCK: a FIFO planted at the name must not hold up the open; it is refused below.
    do {
        file.fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    } while (file.fd < 0 && errno == EINTR);
    if (file.fd < 0) return FileLock(FileLock::State::failed, describe("cannot open the lock file", path, errno));
    struct stat info {};
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        return FileLock(FileLock::State::failed, "the lock file is not a regular file: " + path.string());
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(file.fd, LOCK_EX | LOCK_NB) == 0) return FileLock::holding(std::exchange(file.fd, -1));
        const int err = errno;
        if (err == EINTR) continue;
        if (err != EWOULDBLOCK) return FileLock(FileLock::State::failed, describe("cannot lock", path, err));
        if (std::chrono::steady_clock::now() >= deadline) {
            return FileLock(FileLock::State::busy, "another process holds " + path.string());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::optional<std::vector<FolderEntry>> RealFileSystem::listFolder(const fs::path& path, std::string* error) {
    std::vector<FolderEntry> entries;
    std::error_code ec;
    fs::directory_iterator it(path, ec);
    for (fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        FolderEntry entry;
        entry.path = it->path();
        entry.link = it->is_symlink(ec);
        if (ec) break;
        const fs::file_status target = it->status(ec);
        if (ec) {
            // A dangling link: there is nothing behind it.
            ec.clear();
        } else if (fs::is_regular_file(target)) {
            entry.kind = FileStatus::Kind::regular;
        } else if (fs::is_directory(target)) {
            entry.kind = FileStatus::Kind::directory;
        } else if (fs::exists(target)) {
            entry.kind = FileStatus::Kind::other;
        }
        entries.push_back(std::move(entry));
    }
    if (ec) {
        if (error) *error = describe("cannot list", path, ec.value());
        return std::nullopt;
    }
    return entries;
}

fs::path RealFileSystem::executablePath() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe;
}

}  // namespace

std::shared_ptr<FileSystem> realFileSystem() {
    static const std::shared_ptr<FileSystem> real = std::make_shared<RealFileSystem>();
    return real;
}

}  // namespace foundation
