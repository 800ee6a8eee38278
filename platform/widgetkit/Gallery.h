// The widget gallery: every widget of the bundle in each family it supports and, for the intent
// widgets, each option of their intent, in light and dark appearance, drawn from one container
// into PNG files, with an `index.html` that shows them side by side with their kind, family,
// configuration and links.
//
//   gallery --out DIR [--scale N] [device options]
//
// Each picture is the widget's current timeline entry, the one the home screen shows at the
// present moment (the request's --now). The options of an intent widget come from the intent
// options source that the program sets (HostEnvironment.h: the configuration intents' choices);
// without one, or for a kind it does not know, the widget is drawn unconfigured. What the gallery
// draws is recorded as installed with the WidgetCenter. Prints {"index": path, "pictures": [{kind, family, intent,
// appearance, date, file, widgetURL, links} or {…, problem}]} on success.
// Host thread only.
#pragma once

#include "platform/widgetkit/NSExtensionMain.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace widgetkit {

int verbGallery(const HostRequest& request, const WidgetBundle& bundle, std::ostream& out, std::ostream& err);

}  // namespace widgetkit
