// Drawing a widget's entries as the home screen shows them: the widget's content turns an entry
// into its view, the view is laid out on the family's canvas (rounded to radius 22, the container
// background filling it) in the chosen appearance at the entry's date (so each live timer reads
// as it would at that moment), and the drawing goes to a PNG (at a scale), an SVG or a text dump.
//
//   render --kind KIND [--family F] [--intent ID] [--request placeholder|snapshot]
//          [--format png|svg|tree] [--scale N] [--appearance light|dark] [--out DIR]
//
// answers as `timeline` (or `placeholder`/`snapshot`) does, each entry with its "file", its
// "widgetURL" and its "links" ({"rect": [x, y, w, h], "url"} in points). What it draws is recorded
// as installed with the WidgetCenter. Host thread only.
#pragma once

#include "platform/ui/DisplayList.h"
#include "platform/widgetkit/NSExtensionMain.h"
#include "platform/widgetkit/WidgetConfiguration.h"

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

namespace widgetkit {

struct RenderOptions {
    std::string format = "png";  // png, svg or tree
    double scale = 3;            // pixels per point (png)
    bool dark = false;
    std::string outDir = ".";
};

// The options of a request, with their defaults.
RenderOptions renderOptions(const HostRequest& request);

// Lays out one entry of `configuration`. Empty, with a message in `error`, when the widget has no
// view for it.
std::optional<ui::DisplayList> drawEntry(const WidgetConfiguration& configuration, WidgetFamily family,
                                         const HostEntry& entry, bool dark, std::string& error);

// Draws one entry into `outDir/fileStem.<png|svg|txt>` and returns the entry's JSON with "file",
// "widgetURL" and "links" added. Empty, with a message in `error`, when it cannot be drawn or written
// (then the message starts with "--out:").
std::optional<nlohmann::ordered_json> renderEntry(const WidgetConfiguration& configuration, WidgetFamily family,
                                                  const HostEntry& entry, const RenderOptions& options,
                                                  const std::string& fileStem, std::string& error);

// Makes the `--out` folder (with its parents) when missing. False, with the one-line complaint in
// `error`, when there is no folder at that path afterwards.
bool makeOutputFolder(const std::string& outDir, std::string& error);

// A file-name part made of a kind or identifier: lower case letters, digits and dashes.
std::string fileNamePart(const std::string& text);

// The start of the file names of a widget's drawings: its kind, family and intent as
// fileNamePart makes them ("pick-large-b"). One longer than kMaxWidgetFileStemBytes (a long intent)
// is cut to that length, ending in a hash of the kind, family and intent, so that any
// configuration makes a file name the file system takes, with room for the drawing's suffixes
// ("-light-12.png") and a temporary's beside it.
inline constexpr size_t kMaxWidgetFileStemBytes = 128;
std::string widgetFileStem(const std::string& kind, WidgetFamily family, const std::optional<std::string>& intent);

int verbRender(const HostRequest& request, const WidgetBundle& bundle, std::ostream& out, std::ostream& err);

}  // namespace widgetkit
