#include "platform/foundation/NSFileManager.h"
#include "tests/support/TempDir.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace foundation;

namespace {
// Sets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};
}  // namespace

TEST(NSFileManager, ContainerOfAGroup) {
    testsupport::ScopedEnvironment environment;
    auto& fm = NSFileManager::defaultManager();
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/data/xdg");
        EXPECT_EQ(fm.containerURLForSecurityApplicationGroupIdentifier("group.a"),
                  std::filesystem::path("/data/xdg/quorvane/app-groups/group.a"));
    }
    {
        ScopedEnv xdg("XDG_DATA_HOME", nullptr);
        ScopedEnv home("HOME", "/home/u");
        EXPECT_EQ(fm.containerURLForSecurityApplicationGroupIdentifier("group.a"),
                  std::filesystem::path("/home/u/.local/share/quorvane/app-groups/group.a"));
        ScopedEnv noHome("HOME", nullptr);
        EXPECT_FALSE(fm.containerURLForSecurityApplicationGroupIdentifier("group.a"));
    }
    EXPECT_FALSE(fm.containerURLForSecurityApplicationGroupIdentifier(""));
    EXPECT_FALSE(fm.containerURLForSecurityApplicationGroupIdentifier("../escape"));
    fm.setContainerOverride(std::filesystem::path("/tmp/box"));
    EXPECT_EQ(fm.containerURLForSecurityApplicationGroupIdentifier("group.a"), std::filesystem::path("/tmp/box"));
}

TEST(NSFileManager, FileOperations) {
    testsupport::TempDir dir;
    auto& fm = NSFileManager::defaultManager();
    std::string error;
    EXPECT_FALSE(fm.createDirectoryAtPath(dir / "a/b", false, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fm.createDirectoryAtPath(dir / "a/b", true));
    bool isDir = false;
    EXPECT_TRUE(fm.fileExistsAtPath(dir / "a/b", &isDir));
    EXPECT_TRUE(isDir);

    std::ofstream(dir / "src.txt") << "hello";
    EXPECT_TRUE(fm.copyItemAtPath(dir / "src.txt", dir / "a/copy.txt"));
    error.clear();
    EXPECT_FALSE(fm.copyItemAtPath(dir / "src.txt", dir / "a/copy.txt", &error));  // exists already
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fm.copyItemAtPath(dir / "nothing", dir / "a/x"));
    EXPECT_EQ(fm.contentsOfDirectoryAtPath(dir / "a"), (std::vector<std::string>{"b", "copy.txt"}));
    EXPECT_FALSE(fm.contentsOfDirectoryAtPath(dir / "nothing"));
    EXPECT_TRUE(fm.removeItemAtPath(dir / "a"));
    EXPECT_FALSE(fm.fileExistsAtPath(dir / "a"));
    EXPECT_FALSE(fm.removeItemAtPath(dir / "a"));
}
