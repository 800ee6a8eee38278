// The widget extension over store files in every state the host app (or a crash, or a damaged
// disk) can leave them in: it answers every request, leaves each file of the container as it was
// (the one exception being a log index SQLite needs to read a log that has none), makes no store,
// and a store it can read answers with everything the host app committed.
#include "ExtensionHarness.h"

#include "platform/foundation/NSFileManager.h"
#include "store/DatastoreUtility.h"
#include "tests/support/ScopedEnvironment.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>

namespace {

using harness::json;
namespace fs = std::filesystem;

// Every entry under `dir` (symbolic links not followed): regular files by their SHA-256, other
// entries by their kind. Nothing is opened but regular files, so that a pipe cannot hold it up.
std::map<std::string, std::string> filesUnder(const fs::path& dir) {
    std::map<std::string, std::string> entries;
    std::vector<std::string> regular;
    for (auto& e : fs::recursive_directory_iterator(dir)) {
        const auto rel = fs::relative(e.path(), dir).string();
        const auto status = e.symlink_status();
        if (fs::is_symlink(status)) entries[rel] = "link to " + fs::read_symlink(e.path()).string();
        else if (fs::is_directory(status)) entries[rel] = "folder";
        else if (fs::is_fifo(status)) entries[rel] = "pipe";
        else if (fs::is_regular_file(status)) regular.push_back(rel);
        else entries[rel] = "other";
    }
    if (regular.empty()) return entries;
    std::string command = "cd " + harness::shellQuote(dir.string()) + " && sha256sum --";
    for (const auto& rel : regular) command.append(" ").append(harness::shellQuote(rel));
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return entries;
    char line[4096];
    while (fgets(line, sizeof line, pipe)) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        if (text.size() > 66) entries[text.substr(66)] = text.substr(0, 64);
    }
    pclose(pipe);
    for (const auto& rel : regular) EXPECT_TRUE(entries.count(rel)) << "no checksum for " << rel;
    return entries;
}

// What differs between two listings, entry by entry, except the entries in `mayAppear` when they
// were not there before.
std::vector<std::string> differences(const std::map<std::string, std::string>& before,
                                     const std::map<std::string, std::string>& after,
                                     const std::set<std::string>& mayAppear) {
    std::vector<std::string> out;
    for (const auto& [name, what] : before) {
        auto it = after.find(name);
        if (it == after.end()) out.push_back(name + " is gone");
        else if (it->second != what) out.push_back(name + " changed (" + what + " -> " + it->second + ")");
    }
    for (const auto& [name, what] : after)
        if (!before.count(name) && !mayAppear.count(name)) out.push_back(name + " appeared (" + what + ")");
    return out;
}

void overwrite(const fs::path& file, std::streamoff at, size_t length) {
    std::mt19937 noise(static_cast<unsigned>(at + static_cast<std::streamoff>(length)));
    std::string bytes(length, '\0');
    for (char& c : bytes) c = static_cast<char>(noise());
    std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(at);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << file;
}

void makePipe(const fs::path& file) {
    fs::remove(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0) << file;
}

const fs::path kStore = fs::path("Documents") / "Jusk.sqlite";
const fs::path kLocalStore = fs::path("Documents") / "JuskLocal.sqlite";

fs::path companion(const fs::path& store, const char* suffix) { return fs::path(store.string() + suffix); }

bool runSQL(const fs::path& file, const std::string& sql, sqlite3** keepOpen = nullptr) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(file.c_str(), &db) == SQLITE_OK;
    char* message = nullptr;
    ok = ok && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK;
    EXPECT_TRUE(ok) << file << ": " << sql << ": " << (message ? message : "");
    sqlite3_free(message);
    if (keepOpen) *keepOpen = db;
    else sqlite3_close(db);
    return ok;
}

// The shared store kept with a rollback journal instead of a log, as a host app may keep it.
void toRollbackJournal(const fs::path& container) {
    ASSERT_TRUE(runSQL(container / kStore, "PRAGMA journal_mode=DELETE"));
    ASSERT_FALSE(fs::exists(container / companion(kStore, "-wal")));
}

// The shared store as a host app that keeps a rollback journal leaves it when it is stopped in
// the middle of a transaction: today's water changed, and that change (with enough others, in a
// table of the app's own, to spill them from its cache of two pages) written into the store file,
// but not committed.
void leaveHotJournal(const fs::path& container, const fs::path& outside) {
    toRollbackJournal(container);
    ASSERT_TRUE(runSQL(container / kStore,
                       "CREATE TABLE PAD (X); INSERT INTO PAD SELECT zeroblob(3000) FROM (WITH RECURSIVE n(i) AS (SELECT 1 "
                       "UNION ALL SELECT i + 1 FROM n WHERE i < 300) SELECT i FROM n);"));
    fs::create_directories(outside);
    const fs::path writing = outside / "Jusk.sqlite";
    fs::copy_file(container / kStore, writing);
    sqlite3* writer = nullptr;
    const bool begun = runSQL(writing, "PRAGMA cache_size=2; BEGIN; UPDATE ZJUSKDAY SET ZCURRENTWATER = 77777; UPDATE PAD SET X = zeroblob(3000);",
                              &writer);
    fs::copy_file(writing, container / kStore, fs::copy_options::overwrite_existing);
    fs::copy_file(companion(writing, "-journal"), container / companion(kStore, "-journal"));
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    fs::remove_all(outside);
    ASSERT_TRUE(begun);
    // Read as it is, the file shows the change.
    sqlite3* db = nullptr;
    const std::string uri = "file:" + (container / kStore).string() + "?immutable=1";
    ASSERT_EQ(sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM ZJUSKDAY WHERE ZCURRENTWATER = 77777", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_GT(sqlite3_column_int64(st, 0), 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// Which answers a state of the files must give.
enum class Expect {
    everything,  // the records the host app committed, as a container seeded with them answers
    anything,    // some answer (the log is damaged: what SQLite can still trust of it)
    emptyStore,  // the shared store is absent: the widgets' empty states
};

struct ContainerState {
    const char* name;
    // Where the files come from: the container as `host-app seed` leaves it, or a copy of one taken
    // while the host app had saved changes into the log and had not yet closed the store.
    bool fromOpenApp;
    std::function<void(const fs::path& container, const fs::path& outside)> damage;
    Expect expect;
    int absentStores;                  // how many stores fail to load (one log line each); -1: none or one
    std::set<std::string> mayAppear;   // relative to the container
};

// Every state of the store files the extension is run over.
std::vector<ContainerState> containerStates() {
    return {
        {"closed cleanly, without log or index", false,
         [](const fs::path& c, const fs::path&) {
             // The sqlite3 shell is the last connection to close: it copies the log into the file
             // and removes log and index.
             for (const auto& store : {kStore, kLocalStore}) {
                 std::string command = "sqlite3 " + harness::shellQuote((c / store).string()) +
                                       " 'SELECT count(*) FROM sqlite_master' >/dev/null";
                 ASSERT_EQ(std::system(command.c_str()), 0);
                 ASSERT_FALSE(fs::exists(c / companion(store, "-wal")));
                 ASSERT_FALSE(fs::exists(c / companion(store, "-shm")));
             }
         },
         Expect::everything, 0, {}},
        {"the host app's log still hot", true, nullptr, Expect::everything, 0, {}},
        {"a hot log without its index", true, [](const fs::path& c, const fs::path&) { fs::remove(c / companion(kStore, "-shm")); },
         Expect::everything, 0, {companion(kStore, "-shm").string()}},
        {"an empty local store", false,
         [](const fs::path& c, const fs::path&) {
             fs::resize_file(c / kLocalStore, 0);
             fs::remove(c / companion(kLocalStore, "-wal"));
             fs::remove(c / companion(kLocalStore, "-shm"));
         },
         Expect::everything, 1, {}},
        {"noise in the middle of a hot log", true,
         [](const fs::path& c, const fs::path&) {
             ASSERT_GT(fs::file_size(c / companion(kStore, "-wal")), 60000u);
             overwrite(c / companion(kStore, "-wal"), 50000, 4096);
         },
         Expect::anything, -1, {}},
        {"a hot log with a garbage header", true,
         [](const fs::path& c, const fs::path&) { overwrite(c / companion(kStore, "-wal"), 0, 32); }, Expect::emptyStore, 1, {}},
        {"no store files", false,
         [](const fs::path& c, const fs::path&) {
             fs::remove_all(c / "Documents");
             fs::create_directory(c / "Documents");
         },
         Expect::emptyStore, 2, {}},
        {"no Documents folder", false, [](const fs::path& c, const fs::path&) { fs::remove_all(c / "Documents"); },
         Expect::emptyStore, 2, {"Documents"}},
        {"Documents linked to a folder outside the container", false,
         [](const fs::path& c, const fs::path& outside) {
             fs::remove_all(c / "Documents");
             fs::create_directories(outside);
             fs::create_directory_symlink(outside, c / "Documents");
         },
         Expect::emptyStore, 2, {}},
        {"a pipe in place of the log index", true,
         [](const fs::path& c, const fs::path&) { makePipe(c / companion(kStore, "-shm")); }, Expect::emptyStore, 1, {}},
        {"kept with a rollback journal, closed cleanly", false, [](const fs::path& c, const fs::path&) { toRollbackJournal(c); },
         Expect::everything, 0, {}},
        {"a rollback journal left hot by a writer stopped mid-transaction", false, leaveHotJournal, Expect::emptyStore, 1, {}},
        {"a pipe in place of the local store", false,
         [](const fs::path& c, const fs::path&) {
             makePipe(c / kLocalStore);
             fs::remove(c / companion(kLocalStore, "-wal"));
             fs::remove(c / companion(kLocalStore, "-shm"));
         },
         Expect::everything, 1, {}},
    };
}

// Every verb, over the widgets that read the most of the store: the day (four circles), the
// meals and foods (food widget) and the fasts (fasting widget).
const std::vector<std::vector<std::string>> kRequests = {
    {"widgets"},
    {"placeholder", "--kind", "FourCirclesWidget"},
    {"snapshot", "--kind", "FourCirclesWidget"},
    {"timeline", "--kind", "Food Widget", "--intent", "Recent"},
    {"render", "--kind", "FastingWidget", "--family", "medium", "--format", "tree"},
};

// How many stores an answer's log says failed to load.
int unresolvedErrors(const std::string& err) {
    int unresolved = 0;
    std::istringstream log(err);
    for (std::string line; std::getline(log, line);) unresolved += line.rfind("Unresolved error ", 0) == 0;
    return unresolved;
}

class ExtensionStoreFilesTest : public harness::ExtensionTest {
protected:
    // The host app's day: the sample, and then the host app saves the water drunk today again and
    // again (each save adds frames to the log, so that the log grows well past 60 KB) and is still
    // running when the files are taken, into `hot`.
    void saveFromOpenApp(const fs::path& seeded, int saves, size_t today, const fs::path& hot) {
        const fs::path withOpenApp = dir_ / "open-app";
        testsupport::ScopedEnvironment environment;
        fs::copy(seeded, withOpenApp, fs::copy_options::recursive);
        auto& files = foundation::NSFileManager::defaultManager();
        files.setContainerOverride(withOpenApp);
        auto app = DatastoreUtility::initInMemoryStore(false);
        // In store order, the days come as the description lists them.
        auto days = app->fetchObjectsWithEntityName("JuskDay", std::nullopt, std::nullopt);
        ASSERT_GT(days.size(), today);
        auto day = days[today];
        for (int i = 1; i <= saves; ++i) {
            day->setValue(foundation::NSNumber::withDouble(100 * i), "currentWater");
            app->saveContext();
        }
        // The copy is what a crash of the app would leave: the files as they are now.
        fs::copy(withOpenApp, hot, fs::copy_options::recursive);
    }

    // What the extension answers over the records in `from`, files it cannot get wrong; asked once.
    const json& expectedAnswer(const fs::path& from, const std::vector<std::string>& request) {
        auto [it, added] = expectedAnswers_.try_emplace({from, request});
        if (added) {
            auto answer = ask(from, request);
            EXPECT_EQ(answer.status, 0) << answer.err;
            it->second = answer.body();
        }
        return it->second;
    }

    // Every request over the container of state number `n`: each is answered, each store that
    // fails to load is logged, and the answers are those over `expectedFrom`.
    void checkAnswers(const ContainerState& state, const fs::path& container, int n, const fs::path& expectedFrom) {
        for (auto request : kRequests) {
            const std::string what = request[0] + (request.size() > 2 ? " " + request[2] : "");
            if (request[0] == "render") {
                request.insert(request.end(), {"--out", (dir_ / ("drawn-" + std::to_string(n))).string()});
            }
            auto answer = askGuarded(container, request, 120);
            ASSERT_EQ(answer.status, 0) << what << ": " << answer.err;
            const int unresolved = unresolvedErrors(answer.err);
            // Each store that fails to load says so once, when the first request that needs the
            // store opens it (the widget list and a placeholder do not).
            if (state.absentStores < 0) {
                EXPECT_LE(unresolved, 1) << what << ": " << answer.err;
            } else if (request[0] == "snapshot" || request[0] == "timeline") {
                EXPECT_EQ(unresolved, state.absentStores) << what << ": " << answer.err;
            } else {
                EXPECT_TRUE(unresolved == 0 || unresolved == state.absentStores) << what << ": " << answer.err;
            }

            if (state.expect == Expect::anything || request[0] == "render") continue;
            EXPECT_EQ(answer.body(), expectedAnswer(expectedFrom, request)) << what;
        }
    }

    std::map<std::pair<fs::path, std::vector<std::string>>, json> expectedAnswers_;
};

TEST_F(ExtensionStoreFilesTest, EveryStateOfTheStoreFilesIsReadWithoutChangingThem) {
    const std::vector<ContainerState> states = containerStates();

    const json description = harness::sampleDescription();
    constexpr size_t kToday = 1;
    ASSERT_EQ(description["store"]["JuskDay"][kToday]["date"], "today");
    constexpr int kSaves = 24;
    json saved = description;
    saved["store"]["JuskDay"][kToday]["currentWater"] = 100 * kSaves;
    const fs::path seeded = seed(description);
    saveFromOpenApp(seeded, kSaves, kToday, dir_ / "hot");
    if (HasFatalFailure()) return;
    ASSERT_GT(fs::file_size(dir_ / "hot" / companion(kStore, "-wal")), 0u);

    // What the extension answers over the same records in files it cannot get wrong.
    const fs::path reference = seed(description);
    const fs::path savedReference = seed(saved);
    json noRecords = description;
    noRecords["store"] = json::object();
    const fs::path emptyReference = seed(noRecords);

    // The host app's saves show in the answers, and so do the records: else the comparisons
    // below would not tell a store that is read from one that is not.
    EXPECT_NE(expectedAnswer(savedReference, kRequests[2]), expectedAnswer(reference, kRequests[2]));
    EXPECT_NE(expectedAnswer(emptyReference, kRequests[3]), expectedAnswer(reference, kRequests[3]));

    int n = 0;
    for (const auto& state : states) {
        SCOPED_TRACE(state.name);
        const fs::path container = dir_ / ("state-" + std::to_string(++n));
        const fs::path outside = dir_ / ("outside-" + std::to_string(n));
        fs::copy(state.fromOpenApp ? dir_ / "hot" : seeded, container, fs::copy_options::recursive);
        if (state.damage) state.damage(container, outside);
        if (HasFatalFailure()) return;
        const auto before = filesUnder(container);
        const auto outsideBefore = fs::exists(outside) ? filesUnder(outside) : std::map<std::string, std::string>{};

        const fs::path& expectedFrom = state.expect == Expect::emptyStore ? emptyReference
                                       : state.fromOpenApp                ? savedReference
                                                                          : reference;
        checkAnswers(state, container, n, expectedFrom);
        if (HasFatalFailure()) return;
        EXPECT_EQ(differences(before, filesUnder(container), state.mayAppear), std::vector<std::string>{});
        if (fs::exists(outside)) {
            EXPECT_EQ(differences(outsideBefore, filesUnder(outside), {}), std::vector<std::string>{});
        }
    }
}

}  // namespace

// A container in which no Documents folder can be made (it is a file) has no store the extension
// can read: the platform's default store, in the user's data folder, is never read in its place,
// whatever lies there, and no folder is made for it.
TEST_F(ExtensionStoreFilesTest, AContainerWithoutDocumentsReadsNoStoreFromElsewhere) {
    const fs::path seeded = seed(harness::sampleDescription());
    const fs::path container = dir_ / "a-file";
    std::ofstream(container) << "not a folder";
    const std::vector<std::string> request = {"timeline", "--kind", "Food Widget", "--intent", "Recent"};

    struct Environment {
        const char* name;
        std::string previous;
        bool was;
    };
    std::vector<Environment> saved;
    for (const char* name : {"HOME", "XDG_DATA_HOME"}) {
        const char* value = std::getenv(name);
        saved.push_back({name, value ? value : "", value != nullptr});
    }
    struct Case {
        const char* what;
        bool planted;
        bool xdg;  // the data folder named by XDG_DATA_HOME, else under HOME
    };
    const Case cases[] = {
        {"nothing in the data folder", false, false},
        {"a store planted in the data folder under HOME", true, false},
        {"a store planted in the data folder of XDG_DATA_HOME", true, true},
    };
    std::optional<json> nothingPlanted;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path home = dir_ / ("home-" + std::to_string(++n));
        const fs::path data = c.xdg ? dir_ / ("data-" + std::to_string(n)) : home / ".local" / "share";
        fs::create_directories(home);
        if (c.planted) {
            // The default store holds every entity: the shared store with the local store's table.
            const fs::path folder = data / "quorvane" / "Application Support";
            fs::create_directories(folder);
            for (const char* suffix : {"", "-wal", "-shm"})
                if (fs::exists(seeded / companion(kStore, suffix)))
                    fs::copy_file(seeded / companion(kStore, suffix), folder / (std::string("Jusk.sqlite") + suffix));
            ASSERT_TRUE(runSQL(folder / "Jusk.sqlite", "ATTACH " + harness::shellQuote((seeded / kLocalStore).string()) +
                                                           " AS l; CREATE TABLE ZFOODIMAGEDATA AS SELECT * FROM l.ZFOODIMAGEDATA;"));
        }
        ::setenv("HOME", home.c_str(), 1);
        if (c.xdg) ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        else ::unsetenv("XDG_DATA_HOME");
        const auto homeBefore = filesUnder(home);
        const auto dataBefore = fs::exists(data) ? filesUnder(data) : std::map<std::string, std::string>{};

        auto answer = askGuarded(container, request, 60);
        for (const auto& e : saved) {
            if (e.was) ::setenv(e.name, e.previous.c_str(), 1);
            else ::unsetenv(e.name);
        }
        ASSERT_EQ(answer.status, 0) << answer.err;
        std::istringstream log(answer.err);
        int failed = 0, unresolved = 0;
        for (std::string line; std::getline(log, line);) {
            failed += line.rfind("Failed to create Documents directory: ", 0) == 0;
            unresolved += line.rfind("Unresolved error ", 0) == 0;
        }
        EXPECT_EQ(failed, 1) << answer.err;
        EXPECT_EQ(unresolved, 1) << answer.err;
        if (!nothingPlanted) {
            nothingPlanted = answer.body();
            ASSERT_TRUE(nothingPlanted->contains("entries"));
        } else {
            EXPECT_EQ(answer.body(), *nothingPlanted);
        }
        EXPECT_EQ(differences(homeBefore, filesUnder(home), {}), std::vector<std::string>{});
        if (c.xdg) {
            EXPECT_EQ(differences(dataBefore, filesUnder(data), {}), std::vector<std::string>{});
        }
    }
    // What the planted store would show, had it been read.
    auto shown = askGuarded(seeded, request, 60);
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_FALSE(shown.body()["entries"][0]["data"]["recentFoods"].empty());
    EXPECT_TRUE((*nothingPlanted)["entries"][0]["data"]["recentFoods"].empty());
}

// A container that does not exist is the host app's to make: the extension makes neither it nor
// any folder above it, and its stores are absent, each with its line.
TEST_F(ExtensionStoreFilesTest, AMissingContainerIsNotMade) {
    const fs::path parent = dir_ / "not-yet";
    const fs::path container = parent / "group.com.quorvane.tracker";
    auto answer = askGuarded(container, {"timeline", "--kind", "FourCirclesWidget"}, 60);
    ASSERT_EQ(answer.status, 0) << answer.err;
    EXPECT_FALSE(fs::exists(parent));
    std::istringstream log(answer.err);
    int failed = 0;
    for (std::string line; std::getline(log, line);) failed += line.rfind("Failed to create Documents directory: ", 0) == 0;
    EXPECT_EQ(failed, 1) << answer.err;
}
