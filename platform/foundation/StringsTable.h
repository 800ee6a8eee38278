// One string table of a bundle: the entries of a ".strings" file (the platform's text format in
// UTF-8 or UTF-16, or a property list), or of a ".stringsdict" file, whose plural-aware entries
// are kept as self-describing plural formats (StringsDict.h). Reading never fails: a file that is
// damaged part-way keeps the entries read before the damage, one that is unreadable from the start
// (not a table) gives an empty table, and bytes that are not well-formed text read as U+FFFD, so
// every key and text is valid UTF-8. A plain value; any thread.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace foundation {

class StringsTable {
public:
    StringsTable() = default;

    // The bytes of a ".strings" file.
    static StringsTable fromStringsData(std::string_view bytes);
    // The bytes of a ".stringsdict" file; `language` names the plural rules its entries use. An
    // entry that cannot be read as the platform reads it (StringsDict.h) is left out with a log
    // line naming `source` (the file), the key and the reason.
    static StringsTable fromStringsDictData(std::string_view bytes, std::string_view language,
                                            std::string_view source = {});
    // A missing or unreadable file is an empty table.
    static StringsTable fromStringsFile(const std::filesystem::path& path);
    static StringsTable fromStringsDictFile(const std::filesystem::path& path, std::string_view language);

    // The text stored for the key, or nothing.
    const std::string* textForKey(const std::string& key) const;
    size_t count() const { return entries_.size(); }
    const std::map<std::string, std::string>& entries() const { return entries_; }
    // Entries of `other` replace those of this table with the same key.
    void addEntries(const StringsTable& other);
    void setText(std::string key, std::string text) { entries_[std::move(key)] = std::move(text); }

private:
    std::map<std::string, std::string> entries_;
};

}  // namespace foundation
