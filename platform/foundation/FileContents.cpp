/*
 * Opens a regular file straight on the operating system to be read in blocks, and sends whole-file
 * reads and block opens on to the current environment's file system. openRegular opens without
 * blocking, checks the opened descriptor's own status for kind and size, and returns a Descriptor
 * that closes itself unless ownership moves on. openDirectly copies that status into a FileStatus
 * and hands the descriptor to a FileBlocks. The FileBlocks' loadBlocks then reads each 65536-byte
 * block once, with pread, when a caller first needs it.
 */
#include "platform/foundation/FileContents.h"

#include "platform/foundation/FileSystem.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace foundation {

namespace {

// Owns one descriptor; a move leaves -1 behind, so only one value ever closes it.
struct Descriptor {
    int fd = -1;
    Descriptor() = default;
    Descriptor(Descriptor&& other) noexcept : fd(other.fd) { other.fd = -1; }
    Descriptor& operator=(Descriptor&&) = delete;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// The reason comes before the path, as in "not a regular file: /x/state.plist".
FileContents refused(const std::filesystem::path& path, const std::string& why) {
    FileContents result;
    result.error = why + ": " + path.string();
    return result;
}

// Opens the regular file at `path` of at most `maxBytes` bytes, or says why not in `refusal`.
Descriptor openRegular(const std::filesystem::path& path, size_t maxBytes, struct stat& info, FileContents& refusal) {
    Descriptor file;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer forever.
    do {
        file.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (file.fd < 0 && errno == EINTR);
    if (file.fd < 0) {
        const int err = errno;
        refusal = refused(path, std::string("cannot open (") + std::strerror(err) + ")");
        // Only ENOENT or ENOTDIR count as missing, so a permission failure stays a refusal and is
        // not taken as "no file yet".
        refusal.missing = err == ENOENT || err == ENOTDIR;
        return file;
    }
    // The checks run on the opened descriptor, not the path, so a file renamed over the path after
    // the open cannot slip past them.
    if (::fstat(file.fd, &info) != 0) refusal = refused(path, "cannot inspect");
    else if (!S_ISREG(info.st_mode)) refusal = refused(path, "not a regular file");
    else if (static_cast<unsigned long long>(info.st_size) > maxBytes)
        refusal = refused(path, "larger than " + std::to_string(maxBytes) + " bytes");
    else return file;
    ::close(file.fd);
    // Reset after the close, so the Descriptor's destructor does not close the number a second
    // time.
    file.fd = -1;
    return file;
}

}  // namespace

FileContents readRegularFile(const std::filesystem::path& path, size_t maxBytes) {
    return currentFileSystem()->readFile(path, maxBytes);
}

std::unique_ptr<FileBlocks> FileBlocks::open(const std::filesystem::path& path, size_t maxBytes, std::string& error) {
    return currentFileSystem()->openBlocks(path, maxBytes, error);
}

std::unique_ptr<FileBlocks> FileBlocks::openDirectly(const std::filesystem::path& path, size_t maxBytes, std::string& error) {
    struct stat info {};
    FileContents refusal;
    Descriptor file = openRegular(path, maxBytes, info, refusal);
    if (file.fd < 0) {
        error = refusal.error;
        return nullptr;
    }
    FileStatus status;
    status.kind = FileStatus::Kind::regular;
    status.size = static_cast<uint64_t>(info.st_size);
    status.device = static_cast<uint64_t>(info.st_dev);
    status.inode = static_cast<uint64_t>(info.st_ino);
    // Nanoseconds since 1970 as seconds times 10^9 plus the nanoseconds; 2 s and 5 ns give
    // 2000000005.
    status.modifiedNanoseconds = static_cast<int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    status.changedNanoseconds = static_cast<int64_t>(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec;
    std::unique_ptr<FileBlocks> blocks(new FileBlocks(file.fd, status));
    // Set to -1 so the Descriptor's destructor leaves the descriptor open for the FileBlocks.
    file.fd = -1;  // the blocks own it now
    return blocks;
}

// loaded_ holds one flag per block, rounded up: a 70000-byte file gives 2 flags and an empty file
// none. bytes_ takes one char more than the file, so even an empty file gets a buffer.
FileBlocks::FileBlocks(int fd, const FileStatus& status)
    : fd_(fd), status_(status), size_(static_cast<size_t>(status.size)), bytes_(new char[size_ + 1]),
      loaded_((size_ + kBlock - 1) / kBlock, false) {}

FileBlocks::~FileBlocks() { ::close(fd_); }

void FileBlocks::loadBlocks(size_t at, size_t n) {
    if (n == 0 || at >= size_) return;
    // The last byte asked for, clipped to the file: at 65530, n 100 and size 65600 give 65599, so
    // blocks 0 and 1 load.
    const size_t last = std::min(at + n, size_) - 1;
    for (size_t block = at / kBlock; block <= last / kBlock; ++block) {
        if (loaded_[block]) continue;
        const size_t start = block * kBlock, length = std::min(kBlock, size_ - start);
        size_t done = 0;
        while (done < length) {
            const ssize_t got = ::pread(fd_, bytes_.get() + start + done, length - done, static_cast<off_t>(start + done));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) failed_ = true;  // a read error is no end of file: what follows is unknown
            // A read of 0 bytes means the file ended early (it shrank); the loop stops and the
            // memset below zeroes the rest of the block.
            if (got <= 0) break;
            done += static_cast<size_t>(got);
        }
        std::memset(bytes_.get() + start + done, 0, length - done);
        // Marked loaded even after a failure or a short read, so that block is never read again.
        loaded_[block] = true;
    }
}

}  // namespace foundation
