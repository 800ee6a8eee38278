// What the store's files say before SQLite is let open them, looked at through the file system
// (FileSystem.h): whether they are regular files, and whether the headers of the store file and
// of its log are ones SQLite wrote.
#pragma once

#include "platform/coredata/NSError.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace coredata {

// The files beside a store file that SQLite opens with it.
inline constexpr const char* kStoreCompanions[] = {"-wal", "-shm", "-journal"};

// Whether the store at `path` may be opened: the store file and its companions are regular files
// where they exist, and the store file, when it has content, starts with a header whose magic
// text is right and whose page count fits the file's length (a truncated file would otherwise
// only fail later). A process that only reads (`readingOnly`) makes no store: a missing or empty
// store file fails. False with `error` set otherwise.
bool storeFilesOpenable(const std::string& path, bool readingOnly, NSError* error);

// The size of the log's header, and of each frame's header before its page.
inline constexpr size_t kLogHeaderBytes = 32, kLogFrameHeaderBytes = 24;

// Whether `header` (the first kLogHeaderBytes of a log of `logSize` bytes) is one SQLite wrote: its
// magic number (which also says in which byte order its checksums are), format version, page
// size and the checksum of its first 24 bytes. When it is, `holdsFrames` says whether the log is
// long enough to hold a whole frame.
bool validLogHeader(std::string_view header, uint64_t logSize, bool& holdsFrames);

}  // namespace coredata
