/*
 * Orders two managed objects by one key path so fetch results can be sorted. valueAt reads the
 * path's value and turns a to-one relationship into its target's primary key as a number.
 * compareObjects then puts absent values first, compares numbers and dates by numeric value,
 * compares texts by bytes or by case folding, and orders any other mix by the values' alternative
 * in AttributeValue. caseInsensitiveCompare converts both texts to UTF-16 for ICU.
 */
#include "platform/coredata/NSSortDescriptor.h"

#include "platform/coredata/NSManagedObject.h"
#include "platform/coredata/NSManagedObjectModel.h"

#include "platform/foundation/TextEncoding.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace coredata {

namespace {

// The value a key path sorts by: an attribute's value, or for a to-one relationship the key of the
// object it points at.
AttributeValue valueAt(const NSManagedObject& object, const std::string& path) {
    auto value = object.valueForKeyPath(path);
    if (!value.isObject) return value.attribute;
    // A nil relationship becomes an empty value, which compareObjects treats as absent, so objects
    // without a target sort first.
    return value.object ? AttributeValue(foundation::NSNumber::withInteger(value.object->objectID().primaryKey()))
                        : AttributeValue();
}

}  // namespace

int NSSortDescriptor::caseInsensitiveCompare(std::string_view a, std::string_view b) {
    std::u16string x = foundation::utf8ToUTF16(a), y = foundation::utf8ToUTF16(b);
    UErrorCode status = U_ZERO_ERROR;
    int r = u_strCaseCompare(reinterpret_cast<const UChar*>(x.data()), static_cast<int32_t>(x.size()),
                             reinterpret_cast<const UChar*>(y.data()), static_cast<int32_t>(y.size()), U_FOLD_CASE_DEFAULT,
                             &status);
    // If ICU reports an error, the UTF-8 byte order is used instead.
    if (U_FAILURE(status)) r = a.compare(b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int NSSortDescriptor::compareObjects(const NSManagedObject& a, const NSManagedObject& b) const {
    AttributeValue x = valueAt(a, key_), y = valueAt(b, key_);
    auto absent = [](const AttributeValue& v) {
        // An empty value and an NSNumber holding no value both count as absent.
        if (v.index() == 0) return true;
        const auto* n = std::get_if<foundation::NSNumber>(&v);
        return n && !n->has_value();
    };
    // With x absent and y = 3 this gives -1; with both absent it gives 0.
    if (absent(x) || absent(y)) return absent(x) == absent(y) ? 0 : (absent(x) ? -1 : 1);
    auto number = [](const AttributeValue& v) -> std::optional<double> {
        if (const auto* n = std::get_if<foundation::NSNumber>(&v)) return n->doubleValue();
        // Dates become seconds since the reference date, so a date and a number also compare
        // numerically.
        if (const auto* d = std::get_if<foundation::NSDate>(&v)) return d->timeIntervalSinceReferenceDate();
        return std::nullopt;
    };
    if (auto p = number(x), q = number(y); p && q) return *p < *q ? -1 : (*p > *q ? 1 : 0);
    const auto* s = std::get_if<std::string>(&x);
    const auto* t = std::get_if<std::string>(&y);
    if (s && t) {
        if (comparator_ == Comparator::caseInsensitiveCompare) return caseInsensitiveCompare(*s, *t);
        int c = s->compare(*t);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // The kinds are neither both numeric nor both texts: the earlier alternative sorts first, and
    // two values of the same kind (such as bytes) compare equal.
    return static_cast<int>(x.index()) - static_cast<int>(y.index()) < 0 ? -1 : (x.index() == y.index() ? 0 : 1);
}

}  // namespace coredata
