// What the widget host asks of a widget's provider: a placeholder, a snapshot and a timeline.
// Providers are values; the host may call them on any of its threads, and each call hands its
// result to the completion before it returns.
#pragma once

#include "platform/widgetkit/Timeline.h"
#include "platform/widgetkit/WidgetFamily.h"

#include <functional>
#include <memory>

namespace widgetkit {

struct TimelineProviderContext {
    WidgetFamily family = WidgetFamily::systemSmall;
    bool isPreview = false;
    CGSize displaySize = ui::widgetSize(WidgetFamily::systemSmall);
};

// A provider of a static configuration: `Entry` names its entry type.
template <class P>
concept TimelineProvider = TimelineEntry<typename P::Entry> &&
    requires(const P& p, const TimelineProviderContext& context,
             std::function<void(typename P::Entry)> entryCompletion,
             std::function<void(Timeline<typename P::Entry>)> timelineCompletion) {
        { p.placeholder(context) } -> std::same_as<typename P::Entry>;
        p.getSnapshot(context, entryCompletion);
        p.getTimeline(context, timelineCompletion);
    };

// A provider of an intent configuration: also gets the widget's configuration intent (`Intent`),
// shared with the entries that carry it.
template <class P>
concept IntentTimelineProvider = TimelineEntry<typename P::Entry> &&
    requires(const P& p, const TimelineProviderContext& context, std::shared_ptr<typename P::Intent> intent,
             std::function<void(typename P::Entry)> entryCompletion,
             std::function<void(Timeline<typename P::Entry>)> timelineCompletion) {
        { p.placeholder(context) } -> std::same_as<typename P::Entry>;
        p.getSnapshot(intent, context, entryCompletion);
        p.getTimeline(intent, context, timelineCompletion);
    };

}  // namespace widgetkit
