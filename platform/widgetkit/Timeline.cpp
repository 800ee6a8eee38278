/*
 * Turns a reload policy into JSON; only an after policy gets a date key, written as ISO 8601 text
 * or as null when no date is held.
 */
#include "platform/widgetkit/Timeline.h"

namespace widgetkit {

nlohmann::ordered_json TimelineReloadPolicy::json() const {
    nlohmann::ordered_json j;
    switch (type_) {
    case Type::atEnd: j["type"] = "atEnd"; break;
    case Type::never: j["type"] = "never"; break;
    case Type::after:
        j["type"] = "after";
        j["date"] = date_ ? nlohmann::ordered_json(date_->iso8601()) : nlohmann::ordered_json(nullptr);
        break;
    }
    return j;
}

}  // namespace widgetkit
