// Timelines: the dated entries a provider hands the widget host and the policy that says when the
// host asks again. Entries are plain values; a timeline owns copies of them. Any thread.
#pragma once

#include "platform/foundation/NSDate.h"

#include <concepts>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

namespace widgetkit {

// An entry is any value with a `date`: the moment from which the host shows it.
template <class E>
concept TimelineEntry = std::copy_constructible<E> && requires(const E& e) {
    { e.date } -> std::convertible_to<foundation::NSDate>;
};

class TimelineReloadPolicy {
public:
    enum class Type { atEnd, after, never };

    static TimelineReloadPolicy atEnd() { return TimelineReloadPolicy(Type::atEnd, std::nullopt); }
    static TimelineReloadPolicy after(foundation::NSDate date) { return TimelineReloadPolicy(Type::after, date); }
    static TimelineReloadPolicy never() { return TimelineReloadPolicy(Type::never, std::nullopt); }

    Type type() const { return type_; }
    // The reload date of an `after` policy.
    std::optional<foundation::NSDate> date() const { return date_; }

    // {"type":"after","date":"…"}, {"type":"never"} or {"type":"atEnd"}.
    nlohmann::ordered_json json() const;

    bool operator==(const TimelineReloadPolicy&) const = default;

private:
    TimelineReloadPolicy(Type type, std::optional<foundation::NSDate> date) : type_(type), date_(date) {}
    Type type_;
    std::optional<foundation::NSDate> date_;
};

template <TimelineEntry E>
struct Timeline {
    std::vector<E> entries;
    TimelineReloadPolicy policy = TimelineReloadPolicy::atEnd();
};

}  // namespace widgetkit
