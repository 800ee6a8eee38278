/*
 * Converts between SQLite and the store's attribute values. readValue chooses a conversion from
 * the attribute's type and hands number types to readNumber. StoredValues reads the columns of one
 * row, starting at a first column, with the same rules. bindValue binds each kind of SQL value to
 * a parameter, turning a pending insert into the key that insert was assigned. A NULL column reads
 * as no value.
 */
#include "platform/coredata/StoreBinding.h"

#include "platform/coredata/StoredValues.h"

#include "platform/coredata/NSManagedObjectModel.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/TextEncoding.h"

#include <sqlite3.h>

#include <cstdint>

namespace coredata {

foundation::NSNumber readNumber(sqlite3_stmt* st, int col, const NSAttributeDescription& a) {
    const int type = sqlite3_column_type(st, col);
    if (type == SQLITE_NULL) return {};
    switch (a.attributeType) {
    case NSAttributeType::NSInteger16AttributeType:
    case NSAttributeType::NSInteger32AttributeType:
    case NSAttributeType::NSInteger64AttributeType:
        // An integer attribute whose column holds a real goes through a double number and that
        // number's integer value, rather than through SQLite's own integer conversion of the
        // column.
        if (type == SQLITE_FLOAT)
            return foundation::NSNumber::withInteger(foundation::NSNumber::withDouble(sqlite3_column_double(st, col)).integerValue());
        return foundation::NSNumber::withInteger(sqlite3_column_int64(st, col));
    case NSAttributeType::NSBooleanAttributeType:
        // Any non-zero value is true, whether it is stored as an integer or a real; for example,
        // 0.5 reads as true.
        return foundation::NSNumber::withBool(type == SQLITE_FLOAT ? sqlite3_column_double(st, col) != 0
                                                                   : sqlite3_column_int64(st, col) != 0);
    case NSAttributeType::NSDecimalAttributeType:
    case NSAttributeType::NSDoubleAttributeType: return foundation::NSNumber::withDouble(sqlite3_column_double(st, col));
    case NSAttributeType::NSFloatAttributeType:
        // The float is narrowed from the double that SQLite returns.
        return foundation::NSNumber::withFloat(static_cast<float>(sqlite3_column_double(st, col)));
    default: return {};
    }
}

AttributeValue readValue(sqlite3_stmt* st, int col, const NSAttributeDescription& a) {
    if (sqlite3_column_type(st, col) == SQLITE_NULL) return std::monostate{};
    if (a.isNumeric()) return readNumber(st, col, a);
    switch (a.attributeType) {
    case NSAttributeType::NSDateAttributeType: return foundation::NSDate(sqlite3_column_double(st, col));
    case NSAttributeType::NSBinaryDataAttributeType: {
        // The blob pointer is taken before its size, the order in which SQLite gives a size that
        // matches the pointer's content.
        const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(st, col));
        int n = sqlite3_column_bytes(st, col);
        return NSData(p, p + n);
    }
    case NSAttributeType::NSUUIDAttributeType: {
        // Sixteen bytes, as the platform keeps them; opening the store refused any other value,
        // so one that a writer slipped in since reads as nothing rather than as some other text.
        if (sqlite3_column_type(st, col) != SQLITE_BLOB || sqlite3_column_bytes(st, col) != 16) return std::monostate{};
        const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(st, col));
        return NSData(p, p + 16);
    }
    default: {
        // Read through column_text, so a number stored here reads as its text. A null pointer,
        // given for an empty value, reads as an empty string, and validUTF8 handles the bytes.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
        int n = sqlite3_column_bytes(st, col);
        return foundation::validUTF8(std::string_view(p ? p : "", static_cast<size_t>(n)));
    }
    }
}

int bindValue(sqlite3_stmt* st, int index, const NSPersistentStore::SQLValue& v,
              const std::vector<NSPersistentStore::SaveBatch::Insert>* inserts) {
    struct B {
        sqlite3_stmt* st;
        int i;
        const std::vector<NSPersistentStore::SaveBatch::Insert>* inserts;
        int operator()(std::monostate) const { return sqlite3_bind_null(st, i); }
        int operator()(int64_t x) const { return sqlite3_bind_int64(st, i, x); }
        int operator()(double x) const { return sqlite3_bind_double(st, i, x); }
        int operator()(const std::string& s) const {
            // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string need not outlive the
            // call; the same holds for blobs below.
            return sqlite3_bind_text(st, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
        int operator()(const NSData& d) const {
            // An empty NSData binds a non-null pointer with length zero, so it stores an empty
            // blob rather than NULL.
            return sqlite3_bind_blob(st, i, d.empty() ? "" : static_cast<const void*>(d.data()), static_cast<int>(d.size()),
                                     SQLITE_TRANSIENT);
        }
        int operator()(const NSPersistentStore::PendingInsert& p) const {
            // Without an insert list, or with an index past its end, this binds NULL; otherwise
            // index 2, for example, binds inserts[2].assignedPK.
            if (!inserts || p.index >= inserts->size()) return sqlite3_bind_null(st, i);
            return sqlite3_bind_int64(st, i, (*inserts)[p.index].assignedPK);
        }
    };
    return std::visit(B{st, index, inserts}, v);
}

foundation::NSNumber StoredValues::number(size_t i) const {
    // Attribute i is read from column first_ + i; at() throws for an i beyond the attributes.
    return readNumber(statement_, first_ + static_cast<int>(i), *attributes_.at(i));
}

std::optional<std::string_view> StoredValues::bytes(size_t i) const {
    const NSAttributeDescription& a = *attributes_.at(i);
    const int col = first_ + static_cast<int>(i);
    // Numbers and dates have no stored bytes to hand out, so they give nothing here, as NULL does.
    if (a.isNumeric() || a.attributeType == NSAttributeType::NSDateAttributeType) return std::nullopt;
    if (sqlite3_column_type(statement_, col) == SQLITE_NULL) return std::nullopt;
    // Texts and bytes as they are stored (a number in such a column as its text, as column_text
    // gives it); an empty value may come without a pointer.
    const auto* p = static_cast<const char*>(sqlite3_column_blob(statement_, col));
    return p ? std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(statement_, col))) : std::string_view();
}

}  // namespace coredata
