/*
 * Tests the FileSystem door and the helpers built on it, first against a folder holding one of
 * each kind of entry, then against a fault-injecting double. The Things fixture makes a regular
 * file, an empty file, a folder, a FIFO and three symbolic links, one of them dangling. The read,
 * status and listing tests check how each kind is classed and reported. attempt runs one Operation
 * through the entry point it names, so the double test can fail each operation on one path with a
 * chosen errno and check the error text, the missing and busy flags, and that leaving a
 * ScopedEnvironment removes the double. A last test pins how userDataDirectory chooses between
 * XDG_DATA_HOME and HOME.
 */
#include "platform/foundation/FileContents.h"
#include "platform/foundation/FileSystem.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScopedVariables.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>

#include <sys/stat.h>

using namespace foundation;
using Kind = FileStatus::Kind;
using Operation = testsupport::FaultyFileSystem::Operation;

namespace {

void write(const std::filesystem::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A folder with one of each kind of thing the door tells apart.
struct Things {
    testsupport::TempDir dir;
    Things() {
        write(dir / "file", "0123456789");
        write(dir / "empty", "");
        std::filesystem::create_directory(dir / "folder");
        ::mkfifo((dir / "fifo").c_str(), 0600);
        // Three links: one to a regular file, one to a name never created, one to a folder, so
        // following a link and reporting the link itself can be checked apart.
        std::filesystem::create_symlink(dir / "file", dir / "link");
        std::filesystem::create_symlink(dir / "nowhere", dir / "dangling");
        std::filesystem::create_symlink(dir / "folder", dir / "folder-link");
    }
};

}  // namespace

// The first bytes of regular files only, however long they are, and never a wait on a FIFO.
TEST(FileSystemDoorTest, ReadsTheStartOfRegularFilesOnly) {
    Things things;
    const auto files = realFileSystem();
    struct Case {
        const char* name;
        size_t count;
        std::optional<std::string> bytes;
        bool missing;
    } cases[] = {
        {"file", 4, "0123", false},       {"file", 64, "0123456789", false}, {"empty", 8, "", false},
        {"link", 2, "01", false},         {"fifo", 8, std::nullopt, false},  {"folder", 8, std::nullopt, false},
        {"dangling", 8, std::nullopt, true}, {"absent", 8, std::nullopt, true},
    };
    for (const auto& c : cases) {
        // readFileStart returns at most count bytes: 4 on the ten-byte file gives 0123, while 64
        // gives all ten.
        const auto read = files->readFileStart(things.dir / c.name, c.count);
        EXPECT_EQ(read.bytes, c.bytes) << c.name << " " << c.count;
        EXPECT_EQ(read.missing, c.missing) << c.name;
        // A refused read must name the path in its error; the error of a successful read is not
        // checked.
        if (!c.bytes) {
            EXPECT_NE(read.error.find(c.name), std::string::npos) << read.error;
        }
    }
}

TEST(FileSystemDoorTest, TellsWhatIsAtAPathFollowingLinks) {
    Things things;
    const auto files = realFileSystem();
    // Status follows links: link reports regular and folder-link directory, while dangling
    // resolves to missing just like an absent name.
    const std::pair<const char*, Kind> cases[] = {
        {"file", Kind::regular},  {"link", Kind::regular},    {"folder", Kind::directory}, {"folder-link", Kind::directory},
        {"fifo", Kind::other},    {"dangling", Kind::missing}, {"absent", Kind::missing},
    };
    for (const auto& [name, kind] : cases) {
        const FileStatus status = files->status(things.dir / name);
        EXPECT_EQ(status.kind, kind) << name;
        // Only missing carries an error text; every other kind, including other, reports an empty
        // error.
        EXPECT_EQ(status.error.empty(), kind != Kind::missing) << name << ": " << status.error;
    }
    const FileStatus file = files->status(things.dir / "file"), link = files->status(things.dir / "link");
    EXPECT_EQ(file.size, 10u);
    // The link and its target report the same inode because status looks through the link; a
    // different file gives a different inode.
    EXPECT_EQ(link.inode, file.inode);
    EXPECT_NE(files->status(things.dir / "empty").inode, file.inode);
}

TEST(FileSystemDoorTest, ListsAFolderWithWhatEachEntryIs) {
    Things things;
    std::string error;
    // Each entry carries its kind after following links plus a link flag from the entry itself, so
    // dangling lists as missing with link true.
    const auto entries = realFileSystem()->listFolder(things.dir.path(), &error);
    ASSERT_TRUE(entries) << error;
    std::map<std::string, std::pair<Kind, bool>> seen;
    // Keyed by file name, so the comparison ignores listing order.
    for (const auto& e : *entries) seen[e.path.filename().string()] = {e.kind, e.link};
    const std::map<std::string, std::pair<Kind, bool>> expected = {
        {"file", {Kind::regular, false}},       {"empty", {Kind::regular, false}},    {"folder", {Kind::directory, false}},
        {"fifo", {Kind::other, false}},         {"link", {Kind::regular, true}},      {"dangling", {Kind::missing, true}},
        {"folder-link", {Kind::directory, true}},
    };
    EXPECT_EQ(seen, expected);
    // Each entry's path is the folder joined with its name, not a bare name.
    for (const auto& e : *entries) EXPECT_EQ(e.path.parent_path(), things.dir.path());

    // Listing fails with an error naming the path both when nothing is there and when the path is
    // a regular file.
    for (const char* name : {"absent", "file"}) {
        std::string why;
        EXPECT_FALSE(realFileSystem()->listFolder(things.dir / name, &why)) << name;
        EXPECT_NE(why.find(name), std::string::npos) << why;
    }
}

TEST(FileSystemDoorTest, FindsTheRunningExecutable) {
    const auto exe = realFileSystem()->executablePath();
    EXPECT_TRUE(exe.is_absolute()) << exe;
    EXPECT_EQ(realFileSystem()->status(exe).kind, Kind::regular) << exe;
    // The check expects the running test binary's file name to contain foundation.
    EXPECT_NE(exe.filename().string().find("foundation"), std::string::npos) << exe;
}

namespace {

// What an operation came to: whether it did its job, the error it gave, and whether that error
// reads as nothing there or as another holder.
struct Outcome {
    bool ok;
    std::string error;
    // Defaults of false let cases that report no missing or busy state compare equal to
    // expectations of false.
    bool missing = false;
    bool busy = false;
};

// Tries `op` on `path` through the door the rest of the system uses for it.
Outcome attempt(Operation op, const std::filesystem::path& path) {
    switch (op) {
    case Operation::readFile: {
        // A cap of 1024 is far above the six-byte target, so only an injected fault can make this
        // read fail.
        const auto read = readRegularFile(path, 1024);
        return {read.bytes.has_value(), read.error, read.missing};
    }
    case Operation::readFileStart: {
        // Asks for the first four bytes only.
        const auto read = currentFileSystem()->readFileStart(path, 4);
        return {read.bytes.has_value(), read.error, read.missing};
    }
    case Operation::openBlocks: {
        std::string error;
        const auto blocks = FileBlocks::open(path, 1024, error);
        // Opening blocks reports no missing flag, so missing and busy stay false here.
        return {blocks != nullptr, error};
    }
    case Operation::write: {
        std::string error;
        const bool ok = writeFileAtomically(path, "written", &error);
        return {ok, error};
    }
    case Operation::status: {
        const FileStatus status = currentFileSystem()->status(path);
        // A status that does not exist counts as a failure, with its error text passed on.
        return {status.exists(), status.error};
    }
    case Operation::lock: {
        // The lock sits at the path with .lock appended, which is why the test aims the fault at
        // target.lock; a zero wait reports busy at once.
        FileLock lock(std::filesystem::path(path) += ".lock", std::chrono::milliseconds(0));
        return {lock.held(), lock.error(), false, lock.state() == FileLock::State::busy};
    }
    case Operation::listFolder: {
        std::string error;
        const bool ok = currentFileSystem()->listFolder(path, &error).has_value();
        return {ok, error};
    }
    case Operation::resolvePath: break;  // gives no failure, only a path less resolved (WidgetCenterTest)
    // Takes no path to fail on; success is a non-empty result and no error text is given.
    case Operation::executablePath: return {!currentFileSystem()->executablePath().empty(), ""};
    }
    // Reached for resolvePath, which breaks out of the switch, or for any value outside the listed
    // operations.
    return {false, "unknown operation"};
}

}  // namespace

// Each operation, through the doors the rest of the system uses, fails as told on the path told
// and on no other; the environment that installed the double takes it away again.
TEST(FileSystemDoorTest, TheDoubleFailsEachOperationAsToldAndNothingElse) {
    struct Case {
        Operation op;
        int err;
        bool missing;  // the failure reads as nothing there
        bool busy;     // the failure reads as another holder
    } cases[] = {
        {Operation::readFile, EACCES, false, false},      {Operation::readFile, EIO, false, false},
        {Operation::readFile, ENOENT, true, false},       {Operation::readFileStart, EACCES, false, false},
        {Operation::readFileStart, ENOENT, true, false},  {Operation::openBlocks, EACCES, false, false},
        {Operation::openBlocks, EIO, false, false},       {Operation::write, EACCES, false, false},
        {Operation::write, ENOSPC, false, false},         {Operation::write, EROFS, false, false},
        {Operation::status, EACCES, false, false},        {Operation::status, ELOOP, false, false},
        {Operation::lock, EACCES, false, false},          {Operation::lock, EWOULDBLOCK, false, true},
        {Operation::listFolder, EACCES, false, false},    {Operation::listFolder, EMFILE, false, false},
        {Operation::executablePath, ENOENT, false, false},
    };
    // A fresh folder for each case, so a file, write or lock from one case cannot affect the next.
    for (const auto& c : cases) {
        testsupport::TempDir dir;
        // listFolder needs folders to list; every other operation works on small files.
        const bool folders = c.op == Operation::listFolder;
        std::filesystem::path target = dir / "target", other = dir / "other";
        if (folders) {
            std::filesystem::create_directory(target);
            std::filesystem::create_directory(other);
        } else {
            write(target, "target");
            write(other, "other");
        }
        // The label is the operation's number in the enum plus the errno text, shown with each
        // failure.
        const std::string label = std::to_string(static_cast<int>(c.op)) + " " + std::strerror(c.err);
        {
            testsupport::ScopedEnvironment environment;
            auto files = testsupport::FaultyFileSystem::install();
            // executablePath takes no path, so its fault is registered with an empty path and the
            // checks tied to one path are skipped.
            const bool everyPath = c.op == Operation::executablePath;
            std::filesystem::path faulty = target;
            if (c.op == Operation::lock) faulty += ".lock";
            files->fail(c.op, everyPath ? std::filesystem::path() : faulty, c.err);
            const Outcome failed = attempt(c.op, target);
            EXPECT_FALSE(failed.ok) << label;
            EXPECT_EQ(failed.missing, c.missing) << label;
            EXPECT_EQ(failed.busy, c.busy) << label;
            if (!everyPath) {
                EXPECT_NE(failed.error.find(target.string()), std::string::npos) << label << ": " << failed.error;
                // A busy lock reports its state through busy, and its error text need not carry
                // the errno's description.
                if (!c.busy) {
                    EXPECT_NE(failed.error.find(std::strerror(c.err)), std::string::npos) << label << ": " << failed.error;
                }
                // The same operation on the sibling path must succeed while the double is
                // installed, showing the fault is bound to one path.
                const Outcome passed = attempt(c.op, other);
                EXPECT_TRUE(passed.ok) << label << ": " << passed.error;
            }
            if (c.op == Operation::write) {
                // A failed atomic write must leave the earlier contents in place; they are read
                // through realFileSystem rather than the installed double.
                EXPECT_EQ(realFileSystem()->readFile(target, 64).bytes, "target") << label;
            }
        }
        // Once the environment's scope has ended, the same operation on the same path must succeed
        // again.
        EXPECT_TRUE(attempt(c.op, target).ok) << label << ": the double outlived its environment";
    }
}

// One rule for the user's data folder: XDG_DATA_HOME only when it is absolute.
TEST(FileSystemDoorTest, TheDataFolderTakesOnlyAnAbsoluteXDGDataHome) {
    // An empty, relative or unset XDG_DATA_HOME falls back to HOME/.local/share; with no usable
    // HOME either, there is no folder.
    struct Case {
        const char* xdg;
        const char* home;
        std::optional<std::filesystem::path> folder;
    } cases[] = {
        {"/data/xdg", "/home/u", std::filesystem::path("/data/xdg")},
        {"relative/xdg", "/home/u", std::filesystem::path("/home/u/.local/share")},
        {"", "/home/u", std::filesystem::path("/home/u/.local/share")},
        {nullptr, "/home/u", std::filesystem::path("/home/u/.local/share")},
        {"/data/xdg", nullptr, std::filesystem::path("/data/xdg")},
        {"relative/xdg", nullptr, std::nullopt},
        {nullptr, "", std::nullopt},
    };
    // Each case sets both variables, with nullptr marking one as unset, as the failure message
    // shows.
    testsupport::ScopedVariables variables;
    for (const auto& c : cases) {
        variables.set("XDG_DATA_HOME", c.xdg);
        variables.set("HOME", c.home);
        EXPECT_EQ(userDataDirectory(), c.folder) << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }
}
