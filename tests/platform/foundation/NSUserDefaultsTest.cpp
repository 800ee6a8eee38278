#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/support/TempDir.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>

using namespace foundation;

namespace {

class UserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override { NSFileManager::defaultManager().setContainerOverride(dir.path()); }
    std::filesystem::path suitePath() const { return dir / "Library/Preferences/group.test.plist"; }
    void writeSuite(const PropertyList::Dictionary& values) {
        std::filesystem::create_directories(suitePath().parent_path());
        ASSERT_TRUE(PropertyListSerialization::writeFile(suitePath(), PropertyList(values), PropertyListFormat::binary));
    }
    testsupport::ScopedEnvironment environment_;
    testsupport::TempDir dir;
};

}  // namespace

TEST_F(UserDefaultsTest, ReadersConvertAsThePlatformDoes) {
    writeSuite({{"int1", 1}, {"int0", 0}, {"real", 2.75}, {"yes", "YES"}, {"text5", "5"}, {"textx", "abc"},
                {"boolT", true}, {"list", PropertyList::Array{1}}, {"dict", PropertyList::Dictionary{{"a", 1}}},
                {"lang", 7}, {"huge", std::numeric_limits<uint64_t>::max()}, {"bigreal", 1e30}});
    NSUserDefaults d("group.test");
    struct Case { const char* key; bool b; int64_t i; double f; std::optional<std::string> s; };
    const Case cases[] = {
        {"int1", true, 1, 1.0, "1"},
        {"int0", false, 0, 0.0, "0"},
        {"real", true, 2, 2.75, "2.75"},
        {"yes", true, 0, 0.0, "YES"},
        {"text5", true, 5, 5.0, "5"},
        {"textx", false, 0, 0.0, "abc"},
        {"boolT", true, 1, 1.0, "1"},
        {"list", false, 0, 0.0, std::nullopt},
        {"dict", false, 0, 0.0, std::nullopt},
        {"absent", false, 0, 0.0, std::nullopt},
        // Beyond the signed range: no integer (not -1, not a clamped value), but a number.
        {"huge", true, 0, 18446744073709551615.0, "18446744073709551615"},
        {"bigreal", true, 0, 1e30, "1e+30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(d.boolForKey(c.key), c.b);
        EXPECT_EQ(d.integerForKey(c.key), c.i);
        EXPECT_FLOAT_EQ(d.floatForKey(c.key), static_cast<float>(c.f));
        EXPECT_EQ(d.stringForKey(c.key), c.s);
    }
    EXPECT_TRUE(d.dictionaryForKey("dict"));
    EXPECT_FALSE(d.dictionaryForKey("list"));
    EXPECT_EQ(d.stringForKey("lang"), "7");
}

TEST_F(UserDefaultsTest, EveryReadSeesTheFileAsItIsNow) {
    NSUserDefaults d("group.test");
    EXPECT_FALSE(d.boolForKey("calculatorfinish"));
    writeSuite({{"calculatorfinish", true}});
    EXPECT_TRUE(d.boolForKey("calculatorfinish"));
    writeSuite({{"calculatorfinish", false}});
    EXPECT_FALSE(d.boolForKey("calculatorfinish"));
}

TEST_F(UserDefaultsTest, WritesKeepOtherKeysAndLandInTheSuiteFile) {
    writeSuite({{"other", "kept"}});
    NSUserDefaults d("group.test");
    d.setBool(true, "flag");
    d.setInteger(-3, "n");
    d.setFloat(1.5f, "f");
    d.setObject(PropertyList::Dictionary{{"a", 1}}, "dict");
    auto onDisk = PropertyListSerialization::readFile(suitePath());
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(onDisk.format, PropertyListFormat::binary);
    EXPECT_EQ(onDisk.value->objectForKey("other")->asString(), "kept");
    EXPECT_EQ(d.integerForKey("n"), -3);
    EXPECT_EQ(d.floatForKey("f"), 1.5f);
    d.removeObjectForKey("flag");
    EXPECT_FALSE(d.objectForKey("flag"));
    EXPECT_TRUE(d.synchronize());
}

TEST_F(UserDefaultsTest, DamagedSuiteFileReadsAsEmpty) {
    std::filesystem::create_directories(suitePath().parent_path());
    for (const char* bytes : {"", "bplist00garbage", "<plist><dict><key>a</key>"}) {
        std::ofstream(suitePath(), std::ios::binary) << bytes;
        NSUserDefaults d("group.test");
        EXPECT_FALSE(d.boolForKey("a"));
        EXPECT_EQ(d.integerForKey("a"), 0);
    }
    std::ofstream(suitePath()) << "<plist><array><integer>1</integer></array></plist>";
    EXPECT_TRUE(NSUserDefaults("group.test").dictionaryRepresentation().empty());
}

TEST(NSUserDefaults, NoContainerMeansEmptyAndNoWrites) {
    NSUserDefaults d("");
    EXPECT_FALSE(d.plistPath());
    d.setBool(true, "flag");
    EXPECT_FALSE(d.boolForKey("flag"));
    EXPECT_FALSE(d.synchronize());
}
