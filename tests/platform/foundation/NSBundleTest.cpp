/*
 * Checks how NSBundle handles bundle folders: the main bundle and its Info.plist, resource paths
 * with and without a subfolder, and Info.plist values read as texts or as whole values.
 */
#include "platform/foundation/NSBundle.h"
#include "tests/support/TempDir.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace foundation;

TEST(NSBundle, MainBundleIsTheExecutablesDirectory) {
    auto main = NSBundle::mainBundle();
    ASSERT_TRUE(main);
    // The main bundle is the test executable's directory, the tests folder of the build tree.
    EXPECT_EQ(main->bundlePath(), std::filesystem::path(JUSK_BINARY_DIR) / "tests");
    auto group = main->objectForInfoDictionaryKey("AppGroupIdentifier");
    ASSERT_TRUE(group);
    EXPECT_EQ(group->asString(), "group.com.quorvane.tracker");
    EXPECT_FALSE(main->objectForInfoDictionaryKey("NoSuchKey"));
    // A Settings.plist must sit beside the test executable.
    EXPECT_TRUE(main->pathForResource("Settings", "plist"));
}

TEST(NSBundle, ResourceLookup) {
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir / "en.lproj");
    std::filesystem::create_directories(dir / "Jusk.momd");
    std::ofstream(dir / "en.lproj/Localizable.strings") << "\"a\" = \"b\";";
    // A damaged Info.plist still yields an empty dictionary rather than a failure.
    std::ofstream(dir / "Info.plist") << "damaged";
    auto bundle = NSBundle::bundleWithPath(dir.path());
    ASSERT_TRUE(bundle);
    EXPECT_TRUE(bundle->infoDictionary().isDictionary());
    EXPECT_FALSE(bundle->objectForInfoDictionaryKey("AppGroupIdentifier"));
    EXPECT_EQ(bundle->pathForResource("Localizable", "strings", "en.lproj"), dir / "en.lproj/Localizable.strings");
    // Without a subdirectory only the top level is searched, so the copy in en.lproj is not found.
    EXPECT_FALSE(bundle->pathForResource("Localizable", "strings"));
    EXPECT_FALSE(bundle->pathForResource("Localizable", "strings", "fr.lproj"));
    EXPECT_EQ(bundle->pathForResource("Jusk", "momd"), dir / "Jusk.momd");
    // With an empty extension the name is taken whole.
    EXPECT_EQ(bundle->URLForResource("Jusk.momd", ""), dir / "Jusk.momd");
    // A missing folder gives no bundle.
    EXPECT_FALSE(NSBundle::bundleWithPath(dir / "nothing"));

    testsupport::ScopedEnvironment environment;
    // Points mainBundle at the temporary folder for the rest of this test.
    NSBundle::setMainBundlePath(dir.path());
    EXPECT_EQ(NSBundle::mainBundle()->bundlePath(), dir.path());
}

// Only a text answers as a text; any other kind of value, like a missing key, is nothing.
TEST(NSBundle, InfoStringReadsOnlyTexts) {
    testsupport::TempDir dir;
    std::ofstream(dir / "Info.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>Group</key><string>group.example</string>
  <key>Empty</key><string></string>
  <key>Number</key><integer>7</integer>
  <key>Flag</key><true/>
  <key>List</key><array><string>a</string></array>
</dict></plist>)";
    auto bundle = NSBundle::bundleWithPath(dir.path());
    ASSERT_TRUE(bundle);
    struct Case {
        const char* key;
        std::optional<std::string> text;
    } cases[] = {
        {"Group", "group.example"}, {"Empty", ""},        {"Number", std::nullopt},
        {"Flag", std::nullopt},     {"List", std::nullopt}, {"Missing", std::nullopt},
    };
    for (const auto& c : cases) {
        // An empty string value still answers as a text, while numbers, booleans and arrays answer
        // nothing.
        EXPECT_EQ(bundle->infoString(c.key), c.text) << c.key;
        // The same key as a whole value: present exactly when the file has it.
        EXPECT_EQ(bundle->objectForInfoDictionaryKey(c.key).has_value(), std::string(c.key) != "Missing") << c.key;
    }
}
