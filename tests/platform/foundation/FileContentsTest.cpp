#include "platform/foundation/FileContents.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

using namespace foundation;

namespace {
void write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}
}  // namespace

TEST(FileContentsTest, ReadsRegularFilesAndLinksToThemWithinTheCap) {
    testsupport::TempDir dir;
    write(dir / "a.plist", "hello");
    write(dir / "empty", "");
    std::filesystem::create_symlink(dir / "a.plist", dir / "link");
    EXPECT_EQ(readRegularFile(dir / "a.plist", 5).bytes, "hello");
    EXPECT_EQ(readRegularFile(dir / "link", 100).bytes, "hello");
    EXPECT_EQ(readRegularFile(dir / "empty", 100).bytes, "");

    const auto big = readRegularFile(dir / "a.plist", 4);
    EXPECT_FALSE(big.bytes);
    EXPECT_NE(big.error.find("larger than 4 bytes"), std::string::npos) << big.error;
}

TEST(FileContentsTest, RefusesWhatIsNotARegularFileWithoutBlocking) {
    testsupport::TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir / "zero");
    std::filesystem::create_directory(dir / "folder");
    for (const char* name : {"fifo", "zero", "folder"}) {
        const auto read = readRegularFile(dir / name, 1 << 20);
        EXPECT_FALSE(read.bytes) << name;
        EXPECT_FALSE(read.missing) << name;
        EXPECT_NE(read.error.find(name), std::string::npos) << read.error;
    }
    const auto missing = readRegularFile(dir / "nothing" / "here", 10);
    EXPECT_FALSE(missing.bytes);
    EXPECT_TRUE(missing.missing);
}
