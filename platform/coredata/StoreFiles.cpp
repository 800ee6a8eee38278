/*
 * Checks a store's files before SQLite opens them. storeFilesOpenable asks the file system for the
 * status of the store file and of each companion, refuses any that exists but is not regular, then
 * passes a store file with content to headerFits, which reads its first 100 bytes and compares the
 * page count with the file's length. validLogHeader works on a log header the caller has already
 * read, checking magic, version, page size and checksum without touching any file. The byte
 * readers decode header fields in big-endian order, and checksum words in little-endian order when
 * the magic number says so.
 */
#include "platform/coredata/StoreFiles.h"

#include "platform/coredata/StoreError.h"
#include "platform/foundation/FileSystem.h"

#include <sqlite3.h>

#include <cstring>

namespace coredata {

namespace {

// Reads an n-byte big-endian unsigned field; callers pass n of 2 or 4, which fits the result.
uint32_t bigEndian(const unsigned char* p, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}

uint32_t littleEndian(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Always false, so that a check can return its result directly.
bool notRegular(const std::string& name, NSError* error) {
    setError(error, storeError(NSPersistentStoreOpenError, "not a regular file", name, SQLITE_CANTOPEN));
    return false;
}

// The store file's first 100 bytes against its length.
bool headerFits(const std::string& path, uint64_t fileSize, NSError* error) {
    constexpr size_t kHeader = 100;
    const auto start = foundation::currentFileSystem()->readFileStart(path, kHeader);
    // A file shorter than 100 bytes gives fewer bytes and fails here as not a database; the 16
    // compared bytes include the literal's closing NUL.
    const bool magic = start.bytes && start.bytes->size() == kHeader && std::memcmp(start.bytes->data(), "SQLite format 3", 16) == 0;
    if (!magic) {
        setError(error, storeError(NSFileReadCorruptFileError, "file is not a database", path, SQLITE_NOTADB));
        return false;
    }
    const auto* header = reinterpret_cast<const unsigned char*>(start.bytes->data());
    uint32_t pageSize = bigEndian(header + 16, 2);
    // In the SQLite file format a stored page size of 1 stands for 65536, which two bytes cannot
    // hold.
    if (pageSize == 1) pageSize = 65536;
    const uint32_t pages = bigEndian(header + 28, 4);
    // The page count at offset 28 is used only when the change counter at 24 matches the
    // version-valid-for number at 92; otherwise, or when the count is 0, no length check is made.
    const bool countValid = bigEndian(header + 24, 4) == bigEndian(header + 92, 4);
    // Worked in 64 bits: 10 pages of 4096 bytes need 40960 bytes, so a 32768-byte file is reported
    // as truncated.
    if (countValid && pages > 0 && static_cast<uint64_t>(pages) * pageSize > fileSize) {
        setError(error, storeError(NSFileReadCorruptFileError, "database disk image is malformed (truncated)", path,
                                   SQLITE_CORRUPT));
        return false;
    }
    return true;
}

}  // namespace

bool storeFilesOpenable(const std::string& path, bool readingOnly, NSError* error) {
    // Only regular files are opened: opening a pipe in place of the store or of its log (index)
    // would wait for a writer that never comes, and a directory or device is no store.
    const auto files = foundation::currentFileSystem();
    const foundation::FileStatus file = files->status(path);
    if (file.exists() && !file.regular()) return notRegular(path, error);
    for (const char* suffix : kStoreCompanions) {
        const foundation::FileStatus companion = files->status(path + suffix);
        if (companion.exists() && !companion.regular()) return notRegular(path + suffix, error);
    }
    // A missing or empty store file has no header to check; for a process that may write it passes
    // below.
    if (file.exists() && file.size > 0) return headerFits(path, file.size, error);
    if (readingOnly) {
        // A process that only reads makes no store: a missing or empty file stays as it is, and
        // the store is not there for this process.
        setError(error, storeError(file.exists() ? NSPersistentStoreOpenError : NSFileReadNoSuchFileError,
                                   file.exists() ? "The store file is empty" : "The store file does not exist", path,
                                   SQLITE_CANTOPEN));
        return false;
    }
    return true;
}

bool validLogHeader(std::string_view header, uint64_t logSize, bool& holdsFrames) {
    holdsFrames = false;
    if (header.size() != kLogHeaderBytes) return false;
    const auto* h = reinterpret_cast<const unsigned char*>(header.data());
    const uint32_t magic = bigEndian(h, 4);
    const uint32_t pageSize = bigEndian(h + 8, 4);
    // The low bit of the magic number picks the checksums' byte order below.
    const bool valid = (magic == 0x377f0682 || magic == 0x377f0683) && bigEndian(h + 4, 4) == 3007000 && pageSize >= 512 &&
                       pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0;
    if (!valid) return false;
    const bool bigEndianSums = magic & 1;
    uint32_t s1 = 0, s2 = 0;
    // Three passes over the first 24 bytes, two words each, folded into s1 and s2; the stored sums
    // at 24 and 28 are always read big-endian.
    for (int i = 0; i < 24; i += 8) {
        auto word = [&](int at) { return bigEndianSums ? bigEndian(h + at, 4) : littleEndian(h + at); };
        s1 += word(i) + s2;
        s2 += word(i + 4) + s1;
    }
    if (s1 != bigEndian(h + 24, 4) || s2 != bigEndian(h + 28, 4)) return false;
    // A whole frame needs the 32-byte header, a 24-byte frame header and one page: with 4096-byte
    // pages, at least 4152 bytes.
    holdsFrames = logSize >= kLogHeaderBytes + kLogFrameHeaderBytes + pageSize;
    return true;
}

}  // namespace coredata
