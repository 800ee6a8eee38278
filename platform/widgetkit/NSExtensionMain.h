// The extension's entry: plays the platform's widget host. It reads the host's request from the
// command line, sets up the device (HostEnvironment.h), runs the program's `main` (which hands its
// widget bundle to the framework with `WidgetBundle::main`) and answers on standard output.
//
//   widgets                      the bundle's widgets as the gallery sees them
//   placeholder|snapshot|timeline --kind KIND [--family F] [--intent ID]
//
// Bad requests get one line on standard error and exit status 2. The verbs live in a table so that
// further ones (drawing) are added next to these.
#pragma once

#include "platform/widgetkit/HostEnvironment.h"
#include "platform/widgetkit/Widget.h"
#include "platform/widgetkit/WidgetFamily.h"

#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace widgetkit {

// One parsed command line.
struct HostRequest {
    std::string verb;
    DeviceOptions device;
    std::optional<std::string> kind;
    std::optional<WidgetFamily> family;
    std::optional<std::string> intent;
    std::optional<std::string> request;     // --request placeholder|snapshot (drawing verbs)
    std::optional<std::string> appearance;  // light|dark
    std::optional<double> scale;
    std::optional<std::string> format;      // png|svg|tree
    std::optional<std::string> out;
};

// A verb: writes its answer to `out`, a one-line complaint to `err`; returns the exit status.
using HostVerb = std::function<int(const HostRequest& request, const WidgetBundle& bundle, std::ostream& out,
                                   std::ostream& err)>;

// The most pixels per point a drawing is made at: more than any screen has, and a picture of
// a size that is still drawn in moments.
inline constexpr double kMaxDrawingScale = 16;
// The scale that `text` (a `--scale` value) asks for: a number above 0 and at most
// kMaxDrawingScale; nothing for anything else.
std::optional<double> drawingScale(const std::string& text);

// The verbs the host knows, by name.
std::map<std::string, HostVerb>& hostVerbs();

// Parses argv (without the program name). On failure the answer is empty and `error` holds the
// one-line message.
std::optional<HostRequest> parseHostRequest(const std::vector<std::string>& arguments, std::string& error);

// The widget of a request's kind, with the family it is asked for (the first it supports when
// none is given). Empty, with a message in `error`, when the request cannot be served.
struct ResolvedWidget {
    WidgetConfiguration configuration;
    WidgetFamily family;
};
std::optional<ResolvedWidget> resolveWidget(const HostRequest& request, const WidgetBundle& bundle,
                                            std::string& error);

// The name a complaint starts with: the running program's file name or, when that cannot be read,
// the main bundle's executable name; empty when neither is known.
std::string programName();

// Writes a complaint as the one line the host reads, "<program>: <message>": what it echoes of the
// request may hold any bytes, so it is made printable (control characters and invalid bytes
// escaped).
void writeErrorLine(std::ostream& err, const std::string& message);

// The whole host: parse, apply the device options, run `programMain`, serve the verb.
int NSExtensionMain(int argc, char** argv, const std::function<int()>& programMain);
// The same with explicit arguments and streams (for tests).
int NSExtensionMain(const std::vector<std::string>& arguments, const std::function<int()>& programMain,
                    std::ostream& out, std::ostream& err);

}  // namespace widgetkit
