// The store's files as the file system shows them before SQLite opens them: companions that are
// not regular files, headers that cannot be read, a store file that cannot be looked at; and the
// default folder of stores, which follows the one rule of the user's data folder.
#include "TestStore.h"

#include "platform/foundation/NSFileManager.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScopedVariables.h"

#include <cerrno>
#include <functional>

#include <sys/stat.h>

using namespace coredata;
using testmodel::TempDir;
using Operation = testsupport::FaultyFileSystem::Operation;

namespace {

void makeMeals(const std::shared_ptr<const NSManagedObjectModel>& model, const std::string& path) {
    auto o = testmodel::open(model, {testmodel::sqliteDescription(path)});
    for (int i = 0; i < 3; ++i) o.context()->insertNewObjectForEntityForName("Meal")->setString("name", "m" + std::to_string(i));
    EXPECT_TRUE(o.context()->save());
}

}  // namespace

TEST(StoreFiles, FilesThatAreNoneOrCannotBeReadFailTheLoadNamingTheFile) {
    struct Case {
        const char* what;
        bool readingOnly;
        const char* file;  // the file that fails, after the store's name
        std::function<void(const std::string& file, testsupport::FaultyFileSystem& files)> arrange;
        int64_t code;
    };
    const Case cases[] = {
        {"a store file that cannot be read", false, "",
         [](const std::string& f, auto& files) { files.fail(Operation::readFileStart, f, EACCES); }, NSFileReadCorruptFileError},
        {"a log whose header cannot be read", true, "-wal",
         [](const std::string& f, auto& files) { files.fail(Operation::readFileStart, f, EIO); }, NSFileReadCorruptFileError},
        {"a store file that cannot be looked at", true, "",
         [](const std::string& f, auto& files) { files.fail(Operation::status, f, EACCES); }, NSFileReadNoSuchFileError},
        {"a FIFO as the log index, writing", false, "-shm",
         [](const std::string& f, auto&) { ::mkfifo(f.c_str(), 0600); }, NSPersistentStoreOpenError},
        {"a FIFO as the log index, reading", true, "-shm",
         [](const std::string& f, auto&) { ::mkfifo(f.c_str(), 0600); }, NSPersistentStoreOpenError},
        {"a folder as the rollback journal", true, "-journal",
         [](const std::string& f, auto&) { std::filesystem::create_directory(f); }, NSPersistentStoreOpenError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        auto model = testmodel::loadModel(dir);
        const std::string path = dir.file("Meals.sqlite");
        makeMeals(model, path);
        // A writer keeps the store open, so that its log holds frames while the other one opens.
        auto writer = testmodel::open(model, {testmodel::sqliteDescription(path)});
        writer.context()->insertNewObjectForEntityForName("Meal")->setString("name", "late");
        ASSERT_TRUE(writer.context()->save());
        std::filesystem::remove(path + "-shm");
        std::filesystem::remove(path + "-journal");

        testsupport::ScopedEnvironment environment;
        auto files = testsupport::FaultyFileSystem::install();
        c.arrange(path + c.file, *files);
        NSPersistentStore::setOpensExistingStoresForReadingOnly(c.readingOnly);
        auto o = testmodel::open(model, {testmodel::sqliteDescription(path)});
        ASSERT_EQ(o.errors.size(), 1u);
        ASSERT_TRUE(o.errors[0].has_value());
        EXPECT_EQ(o.errors[0]->code(), c.code) << o.errors[0]->description();
        EXPECT_NE(o.errors[0]->description().find(path + c.file), std::string::npos) << o.errors[0]->description();
    }
}

// The default folder of stores and the app group's container lie in the same data folder, by
// the same rule: a relative XDG_DATA_HOME counts for neither.
TEST(StoreFiles, TheDefaultStoreFolderAndTheContainerShareOneDataFolder) {
    testsupport::ScopedEnvironment environment;
    testsupport::ScopedVariables variables;
    const std::pair<const char*, const char*> cases[] = {
        {"/data/xdg", "/data/xdg"}, {"relative/xdg", "/home/u/.local/share"}, {"", "/home/u/.local/share"}};
    variables.set("HOME", "/home/u");
    for (const auto& [value, folder] : cases) {
        variables.set("XDG_DATA_HOME", value);
        EXPECT_EQ(NSPersistentContainer::defaultDirectoryURL(), std::string(folder) + "/quorvane/Application Support/") << value;
        EXPECT_EQ(foundation::NSFileManager::defaultManager().containerURLForSecurityApplicationGroupIdentifier("group.a"),
                  std::filesystem::path(folder) / "quorvane" / "app-groups" / "group.a")
            << value;
    }
}
