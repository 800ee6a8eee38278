// The values of one stored record as a read hands them out, without an object: the properties a
// read was asked for, by position. Numbers read as an object's attribute would read them; texts and
// bytes are the stored bytes themselves (not checked as UTF-8), valid only while the read is at
// this record. Made by the store for each record it reads; used on the reading thread, inside the
// call that received it.
#pragma once

#include "platform/foundation/NSNumber.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

struct sqlite3_stmt;

namespace coredata {

struct NSAttributeDescription;

class StoredValues {
public:
    StoredValues(sqlite3_stmt* statement, int firstColumn, const std::vector<const NSAttributeDescription*>& attributes)
        : statement_(statement), first_(firstColumn), attributes_(attributes) {}

    size_t size() const { return attributes_.size(); }
    // The number at `i` (absent when the record has none, or when the property is not a number).
    foundation::NSNumber number(size_t i) const;
    // The stored text or bytes at `i` (nothing when the record has none, or for a number or a date).
    std::optional<std::string_view> bytes(size_t i) const;

private:
    sqlite3_stmt* statement_;
    int first_;
    const std::vector<const NSAttributeDescription*>& attributes_;
};

}  // namespace coredata
