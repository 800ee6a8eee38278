// The bundle's text lookup: which localization folder serves a table, and the tables themselves,
// read once per folder and table and kept for the life of the process.

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/StringsTable.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

namespace foundation {

namespace fs = std::filesystem;

namespace {

// Guards both gTables and gResolved.
std::mutex gTablesMutex;
// (folder path, table name) maps to the table built from that folder's ".strings" and
// ".stringsdict" files; entries are never removed.
std::map<std::pair<std::string, std::string>, std::shared_ptr<const StringsTable>> gTables;
// Which table serves a lookup: (bundle path, table name, preferred languages) -> the table, or
// null when no folder of the bundle has it.
std::map<std::string, std::shared_ptr<const StringsTable>> gResolved;

// Lowercases the code, turns '_' into '-', and keeps what comes before the first '-', so "pt_BR"
// gives "pt".
std::string languagePart(std::string code) {
    for (char& c : code) {
        if (c == '_') c = '-';
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return code.substr(0, code.find('-'));
}

// Folder names without ".lproj", sorted so that the language match in searchOrder always picks the
// same folder. A failed listing gives none.
std::vector<std::string> localizationsOf(const fs::path& dir) {
    std::vector<std::string> names;
    if (auto entries = currentFileSystem()->listFolder(dir, nullptr)) {
        for (const FolderEntry& entry : *entries) {
            if (entry.path.extension() == ".lproj" && entry.kind == FileStatus::Kind::directory)
                names.push_back(entry.path.stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct Localization {
    fs::path dir;
    std::string language;
};

// The folders to search, best first: the localizations the device prefers, the bundle's
// development region, "Base", and the bundle's own directory (which an ".lproj" bundle is).
std::vector<Localization> searchOrder(const NSBundle& bundle) {
    const fs::path& root = bundle.bundlePath();
    // A bundle that names no development region is taken as "en".
    const std::string development = bundle.infoString("CFBundleDevelopmentRegion").value_or("en");
    std::vector<std::string> available = localizationsOf(root);
    std::vector<Localization> order;
    auto add = [&](const std::string& name) {
        if (std::find(available.begin(), available.end(), name) != available.end()) {
            // "Base" is given the development region's language, which tableAt passes on with the
            // ".stringsdict" entries.
            order.push_back({root / (name + ".lproj"), name == "Base" ? development : name});
        }
    };
    // For each preferred language, the exact folder comes first and then the first folder sharing
    // its base language; "en-GB" with folders "en" and "fr" adds "en". A folder can appear twice,
    // but only the first one holding the table is used.
    for (const std::string& preferred : NSLocale::preferredLanguages()) {
        std::string dashed = preferred;
        std::replace(dashed.begin(), dashed.end(), '_', '-');
        add(dashed);
        for (const std::string& name : available) {
            if (languagePart(name) == languagePart(dashed)) {
                add(name);
                break;
            }
        }
    }
    add(development);
    add("Base");
    std::string rootLanguage = development;
    if (root.extension() == ".lproj") rootLanguage = root.stem().string();
    // Always last, so a bundle with no ".lproj" folders still finds tables at its root. A root
    // named "fr.lproj" is read as "fr".
    order.push_back({root, rootLanguage});
    return order;
}

// Built under the lock, so two threads never parse the same table twice.
std::shared_ptr<const StringsTable> tableAt(const Localization& where, const std::string& name) {
    std::lock_guard lock(gTablesMutex);
    auto key = std::make_pair(where.dir.string(), name);
    if (auto it = gTables.find(key); it != gTables.end()) return it->second;
    auto table = std::make_shared<StringsTable>(StringsTable::fromStringsFile(where.dir / (name + ".strings")));
    table->addEntries(StringsTable::fromStringsDictFile(where.dir / (name + ".stringsdict"), where.language));
    gTables.emplace(key, table);
    return table;
}

// Either file is enough for a folder to count as having the table.
bool hasTable(const fs::path& dir, const std::string& name) {
    const auto files = currentFileSystem();
    return files->status(dir / (name + ".strings")).regular() || files->status(dir / (name + ".stringsdict")).regular();
}

}  // namespace

std::string NSBundle::localizedStringForKey(const std::string& key, const std::optional<std::string>& value,
                                            const std::optional<std::string>& table) const {
    const std::string name = table && !table->empty() ? *table : std::string("Localizable");
    // The preferred languages are part of the key, so a change of preferences makes a new
    // resolution while the old ones stay.
    std::string resolveKey = bundlePath().string() + '\n' + name;
    for (const std::string& language : NSLocale::preferredLanguages()) resolveKey += '\n' + language;
    std::shared_ptr<const StringsTable> found;
    bool known = false;
    {
        std::lock_guard lock(gTablesMutex);
        if (auto it = gResolved.find(resolveKey); it != gResolved.end()) {
            found = it->second;
            known = true;
        }
    }
    // The search runs without the lock because tableAt takes the same non-recursive mutex. Two
    // threads may both search, and emplace keeps the first result.
    if (!known) {
        for (const Localization& where : searchOrder(*this)) {
            if (hasTable(where.dir, name)) {
                found = tableAt(where, name);
                break;
            }
        }
        std::lock_guard lock(gTablesMutex);
        // A null result is cached too, so a bundle that lacks the table is not searched again.
        gResolved.emplace(resolveKey, found);
    }
    if (found) {
        if (const std::string* text = found->textForKey(key)) return *text;
    }
    // A missing key falls back first to a non-empty `value` and then to the key itself.
    if (value && !value->empty()) return *value;
    return key;
}

}  // namespace foundation
