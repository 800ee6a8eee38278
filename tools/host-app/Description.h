// A container description (the JSON file that `host-app seed` reads), checked completely against the
// data model before anything is written: settings and defaults as property-list values, and the store
// records with typed attribute values and their relationships resolved to other records. A checked
// description is a plain value; one thread.
#pragma once

#include "platform/coredata/NSManagedObjectModel.h"
#include "platform/foundation/NSCalendar.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/PropertyList.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace hostapp {

// One attribute value as the store keeps it.
using AttributeValue = std::variant<foundation::NSNumber, std::string, foundation::NSDate, std::vector<uint8_t>>;

struct RecordDescription {
    std::string entityName;
    size_t indexInEntity = 0;  // position in its entity's list, for messages
    std::optional<std::string> ref;
    std::vector<std::pair<std::string, AttributeValue>> attributes;
    // Relationship name and the records (indexes into SeedDescription::records) it points at.
    std::vector<std::pair<std::string, std::vector<size_t>>> relationships;
};

struct SeedDescription {
    // Keys and values exactly as the description gives them, in its order.
    std::vector<std::pair<std::string, foundation::PropertyList>> settings;
    std::vector<std::pair<std::string, foundation::PropertyList>> defaults;
    std::vector<RecordDescription> records;
};

struct DescriptionResult {
    std::optional<SeedDescription> description;
    std::string error;  // names the section, record and attribute at fault
};

// Reads and checks the description text. Dates are taken relative to `now` in `calendar`.
DescriptionResult readDescription(const std::string& jsonText, const coredata::NSManagedObjectModel& model,
                                  const foundation::NSDate& now, const foundation::NSCalendar& calendar);

}  // namespace hostapp
