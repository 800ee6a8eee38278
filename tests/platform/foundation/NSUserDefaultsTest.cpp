#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/support/BinaryPlist.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/Mutations.h"
#include "tests/support/TempDir.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <thread>

using namespace foundation;
using testsupport::marker;

namespace {

class UserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override { NSFileManager::defaultManager().setContainerOverride(dir.path()); }
    std::filesystem::path suitePath() const { return dir / "Library/Preferences/group.test.plist"; }
    void writeSuite(const PropertyList::Dictionary& values) {
        std::filesystem::create_directories(suitePath().parent_path());
        ASSERT_TRUE(PropertyListSerialization::writeFile(suitePath(), PropertyList(values), PropertyListFormat::binary));
    }
    testsupport::ScopedEnvironment environment;  // the container override ends with the test
    testsupport::TempDir dir;
};

}  // namespace

TEST_F(UserDefaultsTest, ReadersConvertAsThePlatformDoes) {
    writeSuite({{"int1", 1}, {"int0", 0}, {"real", 2.75}, {"yes", "YES"}, {"text5", "5"}, {"textx", "abc"},
                {"boolT", true}, {"list", PropertyList::Array{1}}, {"dict", PropertyList::Dictionary{{"a", 1}}},
                {"lang", 7}, {"huge", std::numeric_limits<uint64_t>::max()}, {"bigreal", 1e30},
                {"uid", PropertyList::UID{3}}});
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
        // A keyed archive's object reference is no number.
        {"uid", false, 0, 0.0, std::nullopt},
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

// The suite is parsed again only when its file changed; every kind of change is seen at the next
// read, also one that keeps the file's inode, size and times.
TEST_F(UserDefaultsTest, EveryChangeOfTheFileIsSeenByTheNextRead) {
    const std::string before = *PropertyListSerialization::dataWithPropertyList(
        PropertyList(PropertyList::Dictionary{{"k", "aaaa"}}), PropertyListFormat::binary);
    const std::string after = *PropertyListSerialization::dataWithPropertyList(
        PropertyList(PropertyList::Dictionary{{"k", "bbbb"}}), PropertyListFormat::binary);
    ASSERT_EQ(before.size(), after.size());
    auto inPlace = [this](const std::string& bytes) {
        std::ofstream out(suitePath(), std::ios::binary | std::ios::in | std::ios::out);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    struct Case { const char* name; std::function<void()> change; std::optional<std::string> expected; };
    const Case cases[] = {
        {"replaced", [&] { writeSuite({{"k", "bbbb"}}); }, "bbbb"},
        {"rewritten in place, same size", [&] { inPlace(after); }, "bbbb"},
        {"rewritten in place, longer",
         [&] { std::ofstream(suitePath(), std::ios::binary) << "<plist><dict><key>k</key><string>cc</string></dict></plist>"; },
         "cc"},
        {"removed", [&] { std::filesystem::remove(suitePath()); }, std::nullopt},
        {"a folder instead", [&] { std::filesystem::remove(suitePath()); std::filesystem::create_directory(suitePath()); },
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(suitePath());
        std::filesystem::create_directories(suitePath().parent_path());
        std::ofstream(suitePath(), std::ios::binary) << before;
        NSUserDefaults d("group.test");
        EXPECT_EQ(d.stringForKey("k"), "aaaa");
        EXPECT_EQ(d.stringForKey("k"), "aaaa");
        c.change();
        EXPECT_EQ(d.stringForKey("k"), c.expected);
        EXPECT_EQ(d.dictionaryRepresentation().count("k"), c.expected ? 1u : 0u);
    }
    // A write through the suite itself is seen by its next read.
    std::filesystem::remove_all(suitePath());
    writeSuite({{"k", "aaaa"}});
    NSUserDefaults d("group.test");
    EXPECT_EQ(d.stringForKey("k"), "aaaa");
    d.setObject(PropertyList("bbbb"), "k");
    EXPECT_EQ(d.stringForKey("k"), "bbbb");
}

// A suite in the binary form is read one key at a time: each key reads as a whole read of the file
// gives it, and a key whose own value is damaged reads as absent without hiding the others.
TEST_F(UserDefaultsTest, BinarySuitesReadEachKeyAsAWholeReadWould) {
    using namespace std::string_literals;
    const std::string longKey(300, 'L');
    const std::string keys =
        marker(0xD, 7) + "\x01\x02\x03\x04\x05\x06\x07"s + "\x08\x09\x0A\x0B\x0C\x0D\x0E"s;
    const std::string suite = testsupport::binaryPlist({
        keys, "\x51k"s, "\x51k"s, "\x61\x00\xE9"s, "\x52" "a\xFF"s, marker(0x5, 300) + longKey, "\x53" "bad"s,
        "\x52ok"s,                                                           // the keys
        "\x10\x01"s, "\x10\x02"s, "\x53yes"s, "\x09"s, "\x10\x2A"s, "\x75"s, "\x09"s});  // their values
    const std::string noStringKey = testsupport::binaryPlist({"\xD2\x01\x02\x03\x04"s, "\x51k"s, "\x10\x07"s, "\x09"s, "\x09"s});
    const std::string topArray = testsupport::binaryPlist({"\xA1\x01"s, "\x09"s});
    using Expected = std::vector<std::pair<std::string, std::optional<PropertyList>>>;
    struct Case { const char* name; std::string bytes; Expected expected; };
    const Case cases[] = {
        {"keys of every kind", suite,
         Expected{{"k", PropertyList(2)},  // the last of equal keys
                  {"\xC3\xA9", PropertyList("yes")},
                  {"a\xEF\xBF\xBD", PropertyList(true)},
                  {longKey, PropertyList(42)},
                  {"bad", std::nullopt},
                  {"ok", PropertyList(true)},
                  {"missing", std::nullopt},
                  {"a", std::nullopt}}},
        {"a key that is no string", noStringKey, Expected{{"k", std::nullopt}}},
        {"an array at the top", topArray, Expected{{"k", std::nullopt}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::create_directories(suitePath().parent_path());
        std::ofstream(suitePath(), std::ios::binary | std::ios::trunc) << c.bytes;
        NSUserDefaults d("group.test");
        for (int round = 0; round < 2; ++round) {
            for (const auto& [key, value] : c.expected) {
                SCOPED_TRACE(key.substr(0, 20));
                EXPECT_EQ(d.objectForKey(key), value);
            }
        }
    }
    // Where the whole file reads, every key reads as it does there.
    writeSuite({{"a", 1}, {"b", PropertyList::Array{"x", 2.5}}, {"c", PropertyList::Dictionary{{"d", true}}}});
    NSUserDefaults d("group.test");
    const auto whole = PropertyListSerialization::readFile(suitePath());
    ASSERT_TRUE(whole);
    for (const auto& [key, value] : whole.value->asDictionary()) EXPECT_EQ(d.objectForKey(key), value) << key;
    EXPECT_EQ(d.dictionaryRepresentation(), whole.value->asDictionary());
}

// Damaged variants of a binary suite: each key reads without a crash, and as the whole read gives
// it wherever the whole file reads. The files are left to age past the span in which a change
// could hide from their times, so that the suites read them in parts, as they read a suite the
// host app wrote a while ago.
TEST_F(UserDefaultsTest, DamagedBinarySuitesReadKeyByKeySafely) {
    const PropertyList::Dictionary values{
        {"calculatorfinish", true}, {"last_water_serving", 2}, {"custom_language_code", "de"},
        {"widget_types", PropertyList::Dictionary{{"a", PropertyList::Array{1, "x"}}}}, {"kJuskDay", NSDate(8e8)}};
    const std::string seed = *PropertyListSerialization::dataWithPropertyList(PropertyList(values), PropertyListFormat::binary);
    std::filesystem::create_directories(suitePath().parent_path());
    const auto variants = testsupport::mutations(seed, 20, 400);
    auto suiteName = [](size_t i) { return "group.variant" + std::to_string(i); };
    for (size_t i = 0; i < variants.size(); ++i)
        std::ofstream(suitePath().parent_path() / (suiteName(i) + ".plist"), std::ios::binary) << variants[i];
    // And a large one, whose values lie in parts of the file far from their keys.
    PropertyList::Dictionary large;
    for (int i = 0; i < 3000; ++i) large["key" + std::to_string(i)] = "value " + std::to_string(i);
    large["long"] = std::string(200000, 'w') + "end";
    large["list"] = PropertyList::Array{std::string(70000, 'x'), PropertyList::Data(70000, 7), 5};
    ASSERT_TRUE(PropertyListSerialization::writeFile(suitePath().parent_path() / "group.large.plist", PropertyList(large),
                                                     PropertyListFormat::binary));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    NSUserDefaults largeSuite("group.large");
    for (const char* key : {"list", "key2999", "long", "key0", "missing"}) {
        auto it = large.find(key);
        EXPECT_EQ(largeSuite.objectForKey(key), it == large.end() ? std::nullopt : std::optional<PropertyList>(it->second))
            << key;
    }
    EXPECT_EQ(largeSuite.dictionaryRepresentation(), large);
    size_t agreed = 0;
    for (size_t i = 0; i < variants.size(); ++i) {
        SCOPED_TRACE("variant " + std::to_string(i));
        NSUserDefaults d(suiteName(i));
        const auto whole = PropertyListSerialization::propertyListWithData(variants[i]);
        for (const auto& [key, value] : values) {
            const auto read = d.objectForKey(key);
            if (whole && whole.value->isDictionary()) {
                const PropertyList* expected = whole.value->objectForKey(key);
                EXPECT_EQ(read, expected ? std::optional<PropertyList>(*expected) : std::nullopt) << key;
                ++agreed;
            }
        }
        if (HasFailure()) return;
    }
    EXPECT_GT(agreed, 100u);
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

// The suite is looked at and opened through the environment's file system: a suite that cannot
// be looked at or opened (no permission, a disk error) reads as empty, and once it can again, as it is.
TEST_F(UserDefaultsTest, ASuiteTheFileSystemRefusesReadsAsEmpty) {
    using Operation = testsupport::FaultyFileSystem::Operation;
    writeSuite({{"k", "v"}});
    const std::pair<Operation, int> cases[] = {
        {Operation::status, EACCES},
        {Operation::openBlocks, EACCES},
        {Operation::openBlocks, EIO},
    };
    for (const auto& [operation, err] : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(operation)) + " " + std::strerror(err));
        NSUserDefaults d("group.test");
        {
            testsupport::ScopedEnvironment faulty;
            testsupport::FaultyFileSystem::install()->fail(operation, suitePath(), err);
            EXPECT_EQ(d.stringForKey("k"), std::nullopt);
        }
        EXPECT_EQ(d.stringForKey("k"), "v");
    }
}

TEST(NSUserDefaults, NoContainerMeansEmptyAndNoWrites) {
    NSUserDefaults d("");
    EXPECT_FALSE(d.plistPath());
    d.setBool(true, "flag");
    EXPECT_FALSE(d.boolForKey("flag"));
    EXPECT_FALSE(d.synchronize());
}
