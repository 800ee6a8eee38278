// How files are read whole: the container's property lists, the bundle's tables, models and
// catalogues, the widget host's state. A file that sits in a folder the host app
// (or anybody else) can change is outside input, so the door opens without blocking (a FIFO in place
// of a file must not hang the process), refuses anything but a regular file once opened (a link to
// /dev/zero or a device is refused, a link to a regular file is followed), and refuses files larger
// than the caller's cap instead of reading until memory runs out. The reading itself is the file
// system's (FileSystem.h). Plain function; any thread.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace foundation {

struct FileContents {
    std::optional<std::string> bytes;  // the whole file; absent on any refusal
    std::string error;                 // why it was refused, naming the file; empty on success
    bool missing = false;              // nothing exists at the path (the usual "no file yet" case)
};

// Reads the whole regular file at `path`, at most `maxBytes` bytes of it, through the current
// environment's file system.
FileContents readRegularFile(const std::filesystem::path& path, size_t maxBytes);

}  // namespace foundation
