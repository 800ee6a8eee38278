/*
 * Checks readRegularFile and FileBlocks against real files in a temporary folder. The cases cover
 * whole reads under a byte cap, refusal of a FIFO, a link to a device and a folder without waiting
 * on any of them, and block reads that keep reading the file first opened. readRegularFile returns
 * a result whose bytes, missing and error fields the tests inspect. FileBlocks::open returns null
 * and fills an error string on refusal; otherwise load and view read parts of the opened file.
 */
#include "platform/foundation/FileContents.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

using namespace foundation;

namespace {
// Writes the bytes in binary mode; the temporary stream is flushed and closed when the statement
// ends, so the file is complete before the next line reads it.
void write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}
}  // namespace

TEST(FileContentsTest, ReadsRegularFilesAndLinksToThemWithinTheCap) {
    testsupport::TempDir dir;
    write(dir / "a.plist", "hello");
    write(dir / "empty", "");
    std::filesystem::create_symlink(dir / "a.plist", dir / "link");
    // The cap is inclusive: five bytes read under a cap of 5, while a cap of 4 below refuses the
    // same file.
    EXPECT_EQ(readRegularFile(dir / "a.plist", 5).bytes, "hello");
    EXPECT_EQ(readRegularFile(dir / "link", 100).bytes, "hello");
    // An empty file gives an engaged but empty string, not an absent value.
    EXPECT_EQ(readRegularFile(dir / "empty", 100).bytes, "");

    const auto big = readRegularFile(dir / "a.plist", 4);
    EXPECT_FALSE(big.bytes);
    EXPECT_NE(big.error.find("larger than 4 bytes"), std::string::npos) << big.error;
}

TEST(FileContentsTest, RefusesWhatIsNotARegularFileWithoutBlocking) {
    testsupport::TempDir dir;
    // A plain blocking open of this FIFO would wait for a writer, so the loop finishing shows both
    // readers return without waiting.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // The link is followed, and the device at its end is refused like the FIFO and the folder.
    std::filesystem::create_symlink("/dev/zero", dir / "zero");
    std::filesystem::create_directory(dir / "folder");
    for (const char* name : {"fifo", "zero", "folder"}) {
        const auto read = readRegularFile(dir / name, 1 << 20);
        EXPECT_FALSE(read.bytes) << name;
        // Refusal is not absence: missing stays false for things that exist but are not regular
        // files.
        EXPECT_FALSE(read.missing) << name;
        EXPECT_NE(read.error.find(name), std::string::npos) << read.error;
        std::string error;
        EXPECT_EQ(FileBlocks::open(dir / name, 1 << 20, error), nullptr) << name;
        EXPECT_NE(error.find(name), std::string::npos) << error;
    }
    // A path under a folder that does not exist reads as missing rather than refused.
    const auto missing = readRegularFile(dir / "nothing" / "here", 10);
    EXPECT_FALSE(missing.bytes);
    EXPECT_TRUE(missing.missing);
}

// A file read in blocks gives the bytes of the file that was opened, in any order of parts; one
// renamed over its path since changes nothing, and one that shrank reads as zeros past its end.
TEST(FileContentsTest, BlocksReadThePartsOfTheFileThatWasOpened) {
    testsupport::TempDir dir;
    std::string bytes;
    // 200000 bytes cycling through a to z, so every offset holds a known letter; parts such as
    // 65530+20 and 131071+2 cross multiples of 65536.
    for (int i = 0; i < 200000; ++i) bytes += static_cast<char>('a' + i % 26);
    write(dir / "big", bytes);
    std::string error;
    auto blocks = FileBlocks::open(dir / "big", 1 << 20, error);
    ASSERT_NE(blocks, nullptr) << error;
    EXPECT_EQ(blocks->status().size, 200000u);
    // A file of the same length but all 'x' is renamed over the path after opening; the loads
    // below must still return the original letters.
    write(dir / "other", std::string(200000, 'x'));
    std::filesystem::rename(dir / "other", dir / "big");
    struct Part { size_t at, n; };
    // Parts in no set order, with overlaps, ending with the whole file, so ranges loaded before
    // and fresh ones are both checked.
    const Part parts[] = {{199990, 10}, {0, 8}, {65530, 20}, {131071, 2}, {70000, 1}, {0, 200000}};
    for (const Part& p : parts) {
        SCOPED_TRACE(std::to_string(p.at));
        blocks->load(p.at, p.n);
        EXPECT_EQ(blocks->view().substr(p.at, p.n), std::string_view(bytes).substr(p.at, p.n));
    }

    write(dir / "shrinks", bytes);
    auto shrinking = FileBlocks::open(dir / "shrinks", 1 << 20, error);
    ASSERT_NE(shrinking, nullptr) << error;
    // Truncating after open to half the length; bytes past the new end must come back as zeros
    // rather than failing the load.
    std::filesystem::resize_file(dir / "shrinks", 100000);
    shrinking->load(0, 200000);
    EXPECT_EQ(shrinking->view().substr(0, 100000), std::string_view(bytes).substr(0, 100000));
    EXPECT_EQ(shrinking->view().substr(100000), std::string(100000, '\0'));

    // A cap of 199999, one byte under the file's size, refuses the file at open.
    EXPECT_EQ(FileBlocks::open(dir / "big", 199999, error), nullptr);
    EXPECT_NE(error.find("larger than"), std::string::npos) << error;
}
