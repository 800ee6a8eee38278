// How files are read whole: the container's property lists, the bundle's tables, models and
// catalogues, the widget host's state. A file that sits in a folder the host app
// (or anybody else) can change is outside input, so the door opens without blocking (a FIFO in place
// of a file must not hang the process), refuses anything but a regular file once opened (a link to
// /dev/zero or a device is refused, a link to a regular file is followed), and refuses files larger
// than the caller's cap instead of reading until memory runs out. The reading itself is the file
// system's (FileSystem.h). Plain function; any thread.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// What is at a path, links followed (FileSystem::status), or what a file was when opened.
struct FileStatus {
    enum class Kind { missing, regular, directory, other };
    Kind kind = Kind::missing;  // also when the path could not be looked at (see `error`)
    uint64_t size = 0;
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t modifiedNanoseconds = 0;
    int64_t changedNanoseconds = 0;  // of the file's status (its inode), since 1970
    std::string error;  // why nothing was found, naming the path; empty when something was

    bool exists() const { return kind != Kind::missing; }
    bool regular() const { return kind == Kind::regular; }
};

struct FileContents {
    std::optional<std::string> bytes;  // the whole file; absent on any refusal
    std::string error;                 // why it was refused, naming the file; empty on success
    bool missing = false;              // nothing exists at the path (the usual "no file yet" case)
};

// Reads the whole regular file at `path`, at most `maxBytes` bytes of it, through the current
// environment's file system.
FileContents readRegularFile(const std::filesystem::path& path, size_t maxBytes);

// A regular file opened through the same door (FileSystem::openBlocks) and read in blocks as
// they are first needed, for a reader that wants a few parts of a large file. The bytes are those of the file that was opened,
// whatever is renamed over its path since; a block the file no longer holds (it shrank) reads as
// zeros. Not for concurrent use.
class FileBlocks {
public:
    // The file, of at most `maxBytes` bytes, through the current environment's file system;
    // nothing and the reason in `error` on a refusal.
    static std::unique_ptr<FileBlocks> open(const std::filesystem::path& path, size_t maxBytes, std::string& error);
    // The same on the operating system's files, for the real file system's openBlocks (and a
    // test's double that passes a call on to it); everyone else opens through `open`.
    static std::unique_ptr<FileBlocks> openDirectly(const std::filesystem::path& path, size_t maxBytes, std::string& error);
    ~FileBlocks();
    FileBlocks(const FileBlocks&) = delete;
    FileBlocks& operator=(const FileBlocks&) = delete;

    // What the file was when opened (device, inode, size, times).
    const FileStatus& status() const { return status_; }
    // The file's bytes; only those of the blocks loaded so far are meaningful.
    std::string_view view() const { return {bytes_.get(), size_}; }
    // Whether a read of the file failed (an I/O error, not a file that shrank): the blocks it
    // left hold zeros, which are not the file's bytes.
    bool failed() const { return failed_; }
    // Loads the blocks that hold [at, at + n) (within the file).
    void load(size_t at, size_t n) {
        // Most calls ask for a few bytes of a block loaded already.
        if (n != 0 && at < size_ && n <= size_ - at && at / kBlock == (at + n - 1) / kBlock && loaded_[at / kBlock]) return;
        loadBlocks(at, n);
    }

private:
    void loadBlocks(size_t at, size_t n);
    static constexpr size_t kBlock = size_t{1} << 16;
    FileBlocks(int fd, const FileStatus& status);
    int fd_;
    FileStatus status_;
    size_t size_;
    std::unique_ptr<char[]> bytes_;  // not initialised: a block's pages are touched when it loads
    std::vector<bool> loaded_;
    bool failed_ = false;
};

}  // namespace foundation
