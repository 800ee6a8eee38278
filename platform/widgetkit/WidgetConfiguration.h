// A widget's configuration: its kind, the provider that makes its entries, the content that turns
// an entry into its view, and what the gallery shows (name, description, families). The framework
// keeps configurations type-erased so the host can serve any widget the same way; a configuration
// is an immutable value shared by copies. Built and used on the host's calling thread.
#pragma once

#include "platform/foundation/NSDate.h"
#include "platform/widgetkit/Timeline.h"
#include "platform/widgetkit/TimelineProvider.h"
#include "platform/widgetkit/WidgetFamily.h"

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace widgetkit {

// One entry as the host holds it: its date, its JSON form (the entry type's `toJSON`, found by
// argument-dependent lookup) and the entry value itself, which the content turns into a view.
struct HostEntry {
    foundation::NSDate date;
    nlohmann::ordered_json json;
    std::any entry;
};

struct HostTimeline {
    std::vector<HostEntry> entries;
    TimelineReloadPolicy policy = TimelineReloadPolicy::atEnd();
};

// The intent class of an intent configuration. The host keeps the user's choice as the
// identifier of the intent's `type`; `restore` turns that choice (nothing when the widget was
// never configured) back into an intent object, as unarchiving does on the device.
template <class I>
struct IntentType {
    std::function<std::shared_ptr<I>(const std::optional<std::string>& typeIdentifier)> restore;
};

class WidgetConfiguration {
public:
    enum class Type { staticConfiguration, intentConfiguration, empty };

    // What the host calls; a configuration made by the factories below sets them.
    struct Callbacks {
        std::function<HostEntry(const TimelineProviderContext&)> placeholder;
        std::function<std::optional<HostEntry>(const std::optional<std::string>&, const TimelineProviderContext&)> snapshot;
        std::function<std::optional<HostTimeline>(const std::optional<std::string>&, const TimelineProviderContext&)> timeline;
        // Entry value -> view; empty while the widget declares no view.
        std::function<std::any(const std::any&)> content;
    };

    WidgetConfiguration(Type type, std::string kind, std::shared_ptr<const Callbacks> callbacks);

    Type type() const { return type_; }
    const std::string& kind() const { return kind_; }
    const std::string& displayName() const { return displayName_; }
    const std::string& widgetDescription() const { return description_; }
    const std::vector<WidgetFamily>& families() const { return families_; }
    bool isContentMarginsDisabled() const { return contentMarginsDisabled_; }
    bool supports(WidgetFamily family) const;

    // Modifiers: each returns a changed copy.
    WidgetConfiguration configurationDisplayName(std::string name) const;
    WidgetConfiguration description(std::string text) const;
    WidgetConfiguration supportedFamilies(std::vector<WidgetFamily> families) const;
    WidgetConfiguration contentMarginsDisabled() const;

    // Host requests. The intent widgets restore their intent from `typeIdentifier`; the static ones
    // ignore it. Nothing comes back when the provider never called its completion.
    std::optional<HostEntry> placeholder(const TimelineProviderContext& context) const;
    std::optional<HostEntry> snapshot(const std::optional<std::string>& typeIdentifier,
                                      const TimelineProviderContext& context) const;
    std::optional<HostTimeline> timeline(const std::optional<std::string>& typeIdentifier,
                                         const TimelineProviderContext& context) const;

    bool hasContent() const;
    // The view of one entry of this widget (the `entry` of a HostEntry it made).
    std::any content(const std::any& entry) const;

    // The gallery's view of the widget: {"configuration", "kind", "families", "displayName",
    // "description", "contentMarginsDisabled"}; an empty configuration is {"configuration": "empty"}.
    nlohmann::ordered_json json() const;

private:
    Type type_;
    std::string kind_;
    std::string displayName_;
    std::string description_;
    std::vector<WidgetFamily> families_{WidgetFamily::systemSmall, WidgetFamily::systemMedium,
                                        WidgetFamily::systemLarge};
    bool contentMarginsDisabled_ = false;
    std::shared_ptr<const Callbacks> callbacks_;
};

namespace detail {

template <class Entry>
HostEntry hostEntry(const Entry& entry) {
    return HostEntry{foundation::NSDate(entry.date), toJSON(entry), std::any(entry)};
}

template <class Entry>
std::optional<HostTimeline> hostTimeline(const std::optional<Timeline<Entry>>& timeline) {
    if (!timeline) return std::nullopt;
    HostTimeline t;
    t.policy = timeline->policy;
    for (const auto& e : timeline->entries) t.entries.push_back(hostEntry(e));
    return t;
}

template <class Entry, class Content>
std::function<std::any(const std::any&)> erasedContent(Content content) {
    if constexpr (std::is_same_v<Content, std::nullptr_t>) {
        return {};
    } else {
        return [content = std::move(content)](const std::any& entry) -> std::any {
            return std::any(content(std::any_cast<const Entry&>(entry)));
        };
    }
}

}  // namespace detail

// A widget without user configuration. `content` maps an entry to its view (nullptr: no view yet).
template <TimelineProvider P, class Content>
WidgetConfiguration StaticConfiguration(std::string kind, P provider, Content content) {
    using Entry = typename P::Entry;
    auto callbacks = std::make_shared<WidgetConfiguration::Callbacks>();
    callbacks->placeholder = [provider](const TimelineProviderContext& context) {
        return detail::hostEntry(provider.placeholder(context));
    };
    callbacks->snapshot = [provider](const std::optional<std::string>&, const TimelineProviderContext& context) {
        std::optional<HostEntry> result;
        provider.getSnapshot(context, [&result](Entry entry) { result = detail::hostEntry(entry); });
        return result;
    };
    callbacks->timeline = [provider](const std::optional<std::string>&, const TimelineProviderContext& context) {
        std::optional<Timeline<Entry>> result;
        provider.getTimeline(context, [&result](Timeline<Entry> timeline) { result = std::move(timeline); });
        return detail::hostTimeline(result);
    };
    callbacks->content = detail::erasedContent<Entry>(std::move(content));
    return WidgetConfiguration(WidgetConfiguration::Type::staticConfiguration, std::move(kind), std::move(callbacks));
}

// A widget the user configures through its intent (`P::Intent`).
template <IntentTimelineProvider P, class Content>
WidgetConfiguration IntentConfiguration(std::string kind, IntentType<typename P::Intent> intent, P provider,
                                        Content content) {
    using Entry = typename P::Entry;
    auto callbacks = std::make_shared<WidgetConfiguration::Callbacks>();
    callbacks->placeholder = [provider](const TimelineProviderContext& context) {
        return detail::hostEntry(provider.placeholder(context));
    };
    callbacks->snapshot = [provider, intent](const std::optional<std::string>& typeIdentifier,
                                             const TimelineProviderContext& context) {
        std::optional<HostEntry> result;
        provider.getSnapshot(intent.restore(typeIdentifier), context,
                             [&result](Entry entry) { result = detail::hostEntry(entry); });
        return result;
    };
    callbacks->timeline = [provider, intent](const std::optional<std::string>& typeIdentifier,
                                             const TimelineProviderContext& context) {
        std::optional<Timeline<Entry>> result;
        provider.getTimeline(intent.restore(typeIdentifier), context,
                             [&result](Timeline<Entry> timeline) { result = std::move(timeline); });
        return detail::hostTimeline(result);
    };
    callbacks->content = detail::erasedContent<Entry>(std::move(content));
    return WidgetConfiguration(WidgetConfiguration::Type::intentConfiguration, std::move(kind), std::move(callbacks));
}

// What a widget declares where it is not available: the gallery offers nothing for it.
WidgetConfiguration EmptyWidgetConfiguration();

}  // namespace widgetkit
