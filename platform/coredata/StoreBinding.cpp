#include "platform/coredata/StoreBinding.h"

#include "platform/coredata/NSManagedObjectModel.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/TextEncoding.h"

#include <sqlite3.h>

#include <cstdint>

namespace coredata {

AttributeValue readValue(sqlite3_stmt* st, int col, const NSAttributeDescription& a) {
    if (sqlite3_column_type(st, col) == SQLITE_NULL) return std::monostate{};
    switch (a.attributeType) {
    case NSAttributeType::NSInteger16AttributeType:
    case NSAttributeType::NSInteger32AttributeType:
    case NSAttributeType::NSInteger64AttributeType:
        if (sqlite3_column_type(st, col) == SQLITE_FLOAT)
            return foundation::NSNumber::withDouble(sqlite3_column_double(st, col)).integerValue() ==
                           0 && sqlite3_column_double(st, col) == 0
                       ? foundation::NSNumber::withInteger(0)
                       : foundation::NSNumber::withInteger(foundation::NSNumber::withDouble(sqlite3_column_double(st, col)).integerValue());
        return foundation::NSNumber::withInteger(sqlite3_column_int64(st, col));
    case NSAttributeType::NSBooleanAttributeType:
        return foundation::NSNumber::withBool(sqlite3_column_type(st, col) == SQLITE_FLOAT ? sqlite3_column_double(st, col) != 0
                                                                                        : sqlite3_column_int64(st, col) != 0);
    case NSAttributeType::NSDecimalAttributeType:
    case NSAttributeType::NSDoubleAttributeType: return foundation::NSNumber::withDouble(sqlite3_column_double(st, col));
    case NSAttributeType::NSFloatAttributeType:
        return foundation::NSNumber::withFloat(static_cast<float>(sqlite3_column_double(st, col)));
    case NSAttributeType::NSDateAttributeType: return foundation::NSDate(sqlite3_column_double(st, col));
    case NSAttributeType::NSBinaryDataAttributeType: {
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
            return sqlite3_bind_text(st, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
        int operator()(const NSData& d) const {
            return sqlite3_bind_blob(st, i, d.empty() ? "" : static_cast<const void*>(d.data()), static_cast<int>(d.size()),
                                     SQLITE_TRANSIENT);
        }
        int operator()(const NSPersistentStore::PendingInsert& p) const {
            if (!inserts || p.index >= inserts->size()) return sqlite3_bind_null(st, i);
            return sqlite3_bind_int64(st, i, (*inserts)[p.index].assignedPK);
        }
    };
    return std::visit(B{st, index, inserts}, v);
}

}  // namespace coredata
