// Things other than regular files, made inside a test's own folder: a FIFO, a bound socket, a
// folder, and links to them. What a writer must never replace.
#pragma once

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace testsupport {

// A socket bound at `path` (a node in the file system, left there when the descriptor closes).
inline bool makeSocketNode(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = path.string();
    if (name.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// What is at `path` itself (a link is not followed): "fifo", "socket", "folder", "link", "file",
// "other", or "missing".
inline std::string nodeKind(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return "missing";
    if (S_ISFIFO(info.st_mode)) return "fifo";
    if (S_ISSOCK(info.st_mode)) return "socket";
    if (S_ISDIR(info.st_mode)) return "folder";
    if (S_ISLNK(info.st_mode)) return "link";
    if (S_ISREG(info.st_mode)) return "file";
    return "other";
}

// A named node that is not a regular file, and how to make it in a folder.
struct SpecialNode {
    std::string name;
    std::string kind;  // nodeKind of it once made
};

// Makes, in `dir`, a FIFO, a socket, a folder, a link to the FIFO and a link to the folder; the
// list of what was made. Empty when one of them could not be made.
inline std::vector<SpecialNode> makeSpecialNodes(const std::filesystem::path& dir) {
    std::error_code ec;
    if (::mkfifo((dir / "fifo").c_str(), 0600) != 0) return {};
    if (!makeSocketNode(dir / "socket")) return {};
    std::filesystem::create_directory(dir / "folder", ec);
    if (ec) return {};
    std::filesystem::create_symlink(dir / "fifo", dir / "link-to-fifo", ec);
    if (ec) return {};
    std::filesystem::create_symlink(dir / "folder", dir / "link-to-folder", ec);
    if (ec) return {};
    return {{"fifo", "fifo"},
            {"socket", "socket"},
            {"folder", "folder"},
            {"link-to-fifo", "link"},
            {"link-to-folder", "link"}};
}

}  // namespace testsupport
