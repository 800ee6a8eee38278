// A sort order for fetches: a key path (through to-one relationships), ascending or descending,
// compared plainly (`compare:`: numbers and dates by value, texts by their UTF-8 bytes) or, for
// texts, case-insensitively (`caseInsensitiveCompare:`: Unicode case folding). Absent values sort
// first when ascending. A key path the entity does not have makes the fetch throw NSException.
// A plain value; any thread.
#pragma once

#include <string>
#include <string_view>

namespace coredata {

class NSManagedObject;

class NSSortDescriptor {
public:
    enum class Comparator { compare, caseInsensitiveCompare };

    NSSortDescriptor(std::string key, bool ascending, Comparator comparator = Comparator::compare)
        : key_(std::move(key)), ascending_(ascending), comparator_(comparator) {}
    static NSSortDescriptor sortDescriptorWithKey(std::string key, bool ascending,
                                                  Comparator comparator = Comparator::compare) {
        return NSSortDescriptor(std::move(key), ascending, comparator);
    }

    const std::string& key() const { return key_; }
    bool ascending() const { return ascending_; }
    Comparator comparator() const { return comparator_; }

    // Orders two objects by this descriptor's key, ascending (the caller applies the direction):
    // -1, 0 or 1. Absent values come first. Throws NSException for an unknown key path.
    int compareObjects(const NSManagedObject& a, const NSManagedObject& b) const;
    // The case-insensitive text comparison: -1, 0 or 1 after Unicode case folding.
    static int caseInsensitiveCompare(std::string_view a, std::string_view b);

private:
    std::string key_;
    bool ascending_;
    Comparator comparator_;
};

}  // namespace coredata
