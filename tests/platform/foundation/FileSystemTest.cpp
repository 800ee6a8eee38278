/*
 * Tests writeFileAtomically and FileLock on a real temporary folder. Writes are checked for
 * replacing the path whole instead of writing through links, for naming the path when they fail,
 * for refusing special nodes, for leaving no temporary file, and for concurrent writers ending
 * with one writer's bytes. The lock tests check that a lock file is opened only when it is, or can
 * be made, a regular file, and that a lock held with flock by a forked process reads as busy until
 * that process lets go.
 */
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/FileContents.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace foundation;

namespace {

std::string contents(const std::filesystem::path& path) {
    // Reads up to 64 MiB; on failure it returns the error in angle brackets, so a mismatch shows
    // why in the assertion message.
    auto read = readRegularFile(path, 64u << 20);
    return read.bytes.value_or("<" + read.error + ">");
}

std::vector<std::string> namesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // Sorted, since directory iteration order is unspecified.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(FileSystemTest, AWriteReplacesTheFileWholeAndNeverWritesThroughALink) {
    testsupport::TempDir dir;
    std::ofstream(dir / "old") << "old";
    std::ofstream(dir / "victim") << "victim";
    std::filesystem::create_symlink(dir / "victim", dir / "link");
    std::filesystem::create_symlink(dir / "nowhere", dir / "dangling");
    // new does not exist, old does, link points at victim and dangling at nowhere; each must end
    // as a plain file holding its new bytes.
    for (const std::string name : {"new", "old", "link", "dangling"}) {
        std::string error;
        ASSERT_TRUE(writeFileAtomically(dir / name, "new " + name, &error)) << error;
        EXPECT_FALSE(std::filesystem::is_symlink(dir / name)) << name;
        EXPECT_EQ(contents(dir / name), "new " + name);
    }
    // The links were replaced, not followed: victim is unchanged and no file named nowhere
    // appeared.
    EXPECT_EQ(contents(dir / "victim"), "victim");
    EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));
    // The exact listing proves no temporary file was left beside the targets.
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"dangling", "link", "new", "old", "victim"}));
}

TEST(FileSystemTest, AFailedWriteSaysWhyAndLeavesNothing) {
    testsupport::TempDir dir;
    std::ofstream(dir / "file") << "x";
    std::filesystem::create_directory(dir / "folder");
    // A missing parent folder, a parent that is a file, and a path that is itself a folder.
    for (const auto& path : {dir / "missing" / "a.png", dir / "file" / "a.png", dir / "folder"}) {
        std::string error;
        EXPECT_FALSE(writeFileAtomically(path, "bytes", &error)) << path;
        EXPECT_NE(error.find(path.string()), std::string::npos) << error;
    }
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"file", "folder"}));
    // The folder target stays empty, so no temporary was left inside it.
    EXPECT_TRUE(namesIn(dir / "folder").empty());
}

// A writer run by root could otherwise rename its file over a device: whatever is not a regular
// file, itself or at the end of a link, stays as it was, and no temporary is left beside it.
TEST(FileSystemTest, AWriteNeverReplacesWhatIsNotARegularFile) {
    testsupport::TempDir dir;
    // The names and kinds of the nodes come back from the helper; the checks below rely on a fifo
    // and a folder being among them.
    const auto nodes = testsupport::makeSpecialNodes(dir.path());
    ASSERT_FALSE(nodes.empty());
    const auto before = namesIn(dir.path());
    for (const auto& node : nodes) {
        std::string error;
        EXPECT_FALSE(writeFileAtomically(dir / node.name, "bytes", &error)) << node.name;
        EXPECT_NE(error.find((dir / node.name).string()), std::string::npos) << error;
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
        // Each node keeps the kind recorded when it was made.
        EXPECT_EQ(testsupport::nodeKind(dir / node.name), node.kind) << node.name;
    }
    EXPECT_EQ(testsupport::nodeKind(dir / "fifo"), "fifo");
    EXPECT_TRUE(namesIn(dir / "folder").empty());
    EXPECT_EQ(namesIn(dir.path()), before);
}

// Writers racing over one file: each temporary is its own, so the file ends as one writer's bytes
// whole, never a mix, and no temporary is left.
TEST(FileSystemTest, WritersOfOneFileAtOnceNeverMixTheirBytes) {
    testsupport::TempDir dir;
    const auto path = dir / "picture.png";
    std::vector<std::string> versions;
    // Four versions of 1 MiB, each a single repeated letter, so any mix of two would match none of
    // them.
    for (char c : {'a', 'b', 'c', 'd'}) versions.push_back(std::string(size_t{1} << 20, c));
    std::vector<std::thread> writers;
    std::vector<int> failures(versions.size(), 0);
    for (size_t i = 0; i < versions.size(); ++i) {
        writers.emplace_back([&, i] {
            // Each thread adds to its own slot in failures, so the threads never write the same
            // element.
            for (int round = 0; round < 20; ++round) failures[i] += !writeFileAtomically(path, versions[i]);
        });
    }
    for (auto& t : writers) t.join();
    EXPECT_EQ(failures, std::vector<int>(versions.size(), 0));
    // The final contents must equal one of the four versions exactly.
    EXPECT_NE(std::find(versions.begin(), versions.end(), contents(path)), versions.end());
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"picture.png"});
}

TEST(FileSystemTest, ALockFileIsNeverOpenedThroughALinkOrAsSomethingElse) {
    testsupport::TempDir dir;
    std::ofstream(dir / "victim") << "victim";
    // Lock paths that are a link to a file, a dangling link, a FIFO and a folder, each of which
    // must fail.
    std::filesystem::create_symlink(dir / "victim", dir / "link.lock");
    std::filesystem::create_symlink(dir / "made-by-lock", dir / "dangling.lock");
    ASSERT_EQ(::mkfifo((dir / "fifo.lock").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder.lock");
    for (const char* name : {"link.lock", "dangling.lock", "fifo.lock", "folder.lock"}) {
        FileLock lock(dir / name, std::chrono::milliseconds(0));
        EXPECT_EQ(lock.state(), FileLock::State::failed) << name;
        EXPECT_NE(lock.error().find(name), std::string::npos) << lock.error();
    }
    // The dangling link was not followed to create its target.
    EXPECT_FALSE(std::filesystem::exists(dir / "made-by-lock"));
    EXPECT_EQ(contents(dir / "victim"), "victim");

    // A lock on an unused name creates a regular file and holds it.
    FileLock fresh(dir / "fresh.lock", std::chrono::milliseconds(0));
    EXPECT_TRUE(fresh.held()) << fresh.error();
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "fresh.lock"));
}

// Another process holds the lock: the wait ends, the lock is busy; once the holder is gone the
// lock is taken.
TEST(FileSystemTest, ALockHeldByAnotherProcessIsBusyAfterTheWait) {
    testsupport::TempDir dir;
    const auto path = dir / "state.lock";
    // held tells the parent the child has the lock; release keeps the child holding it until the
    // parent closes its write end.
    int held[2], release[2];
    ASSERT_EQ(::pipe(held), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(release[1]);  // else its own copy keeps the pipe open
        ::close(held[0]);
        // The child takes an exclusive flock, waiting if needed, and exits 1 on any failure, which
        // the parent sees in the exit status.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0644);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
        char c = 'x';
        if (::write(held[1], &c, 1) != 1) ::_exit(1);
        (void)!::read(release[0], &c, 1);  // until the parent closes its end
        ::_exit(0);
    }
    ::close(held[1]);
    ::close(release[0]);
    char c;
    // Blocks until the child holds the lock, so the FileLock below truly competes with it.
    ASSERT_EQ(::read(held[0], &c, 1), 1);
    {
        // The 50 ms wait runs out, and the lock reports busy with the path in its error.
        FileLock lock(path, std::chrono::milliseconds(50));
        EXPECT_EQ(lock.state(), FileLock::State::busy);
        EXPECT_NE(lock.error().find(path.string()), std::string::npos) << lock.error();
    }
    ::close(release[1]);
    int status = 0;
    // Closing release gives the child end of file; it exits 0, which releases its lock.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(status, 0);
    ::close(held[0]);
    // With the holder gone, a zero wait is enough to take the lock.
    FileLock lock(path, std::chrono::milliseconds(0));
    EXPECT_TRUE(lock.held()) << lock.error();
}
