/*
 * Implements the host's command line. readCommandLine splits the arguments, and the verb and
 * options are sorted into a HostRequest. The device options are then applied to the environment,
 * the program's main runs and installs its bundle, and the verb is looked up in the hostVerbs
 * table and called. Parse and device errors exit with 2 before the program's main runs; a nonzero
 * status from it is passed straight through, and a missing bundle gives 1. The argc/argv overload
 * first marks Core Data stores as opened read-only in the environment.
 */
#include "platform/widgetkit/NSExtensionMain.h"

#include "platform/coredata/StoreSettings.h"
#include "platform/foundation/CommandLine.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/TextEncoding.h"
#include "platform/widgetkit/Gallery.h"
#include "platform/widgetkit/SystemVersion.h"
#include "platform/widgetkit/WidgetRenderer.h"

#include <charconv>
#include <cmath>
#include <iostream>
#include <set>

namespace widgetkit {

namespace {

// Options that take a value, so readCommandLine knows that the next argument is the value; each
// name is handled by readDeviceOption or readRequestOption.
const std::set<std::string> kValueOptions = {"--kind", "--family", "--intent", "--container", "--now", "--lang",
                                             "--tz", "--os", "--icloud", "--appearance", "--scale", "--format",
                                             "--out", "--request"};

void printJSON(std::ostream& out, const nlohmann::ordered_json& j) {
    out << foundation::JSONSerialization::answerText(j, 2) << "\n";
}

// The display size follows the family; isPreview keeps its default of false.
TimelineProviderContext contextFor(WidgetFamily family) {
    TimelineProviderContext context;
    context.family = family;
    context.displaySize = ui::widgetSize(family);
    return context;
}

// Gives the kind first and then the family's short name; ordered_json keeps that key order in the
// printed answer.
nlohmann::ordered_json answerHead(const ResolvedWidget& widget) {
    nlohmann::ordered_json j;
    j["kind"] = widget.configuration.kind();
    j["family"] = shortName(widget.family);
    return j;
}

// Prints every configuration in body order, including those of type empty that resolveWidget
// skips; this verb never fails.
int verbWidgets(const HostRequest&, const WidgetBundle& bundle, std::ostream& out, std::ostream&) {
    auto list = nlohmann::ordered_json::array();
    for (const auto& configuration : bundle.body()) list.push_back(configuration.json());
    printJSON(out, list);
    return 0;
}

// Serves both placeholder and snapshot: exit 2 when the widget cannot be resolved, and 1 when the
// provider hands back no entry.
int verbEntry(const HostRequest& request, const WidgetBundle& bundle, std::ostream& out, std::ostream& err) {
    std::string error;
    auto widget = resolveWidget(request, bundle, error);
    if (!widget) {
        writeErrorLine(err, error);
        return 2;
    }
    auto context = contextFor(widget->family);
    // Only a snapshot is given the request's --intent; a placeholder is built from the context
    // alone.
    std::optional<HostEntry> entry = request.verb == "placeholder"
                                         ? widget->configuration.placeholder(context)
                                         : widget->configuration.snapshot(request.intent, context);
    if (!entry) {
        writeErrorLine(err, request.verb + ": the widget's provider gave no entry");
        return 1;
    }
    auto j = answerHead(*widget);
    j["entry"] = entry->json;
    printJSON(out, j);
    return 0;
}

int verbTimeline(const HostRequest& request, const WidgetBundle& bundle, std::ostream& out, std::ostream& err) {
    std::string error;
    auto widget = resolveWidget(request, bundle, error);
    if (!widget) {
        writeErrorLine(err, error);
        return 2;
    }
    // The entries are printed in the order the provider gave them, followed by the reload policy's
    // JSON.
    auto timeline = widget->configuration.timeline(request.intent, contextFor(widget->family));
    if (!timeline) {
        writeErrorLine(err, "timeline: the widget's provider gave no timeline");
        return 1;
    }
    auto j = answerHead(*widget);
    auto entries = nlohmann::ordered_json::array();
    for (const auto& e : timeline->entries) entries.push_back(e.json);
    j["entries"] = std::move(entries);
    j["policy"] = timeline->policy.json();
    printJSON(out, j);
    return 0;
}

// The one positional argument: a verb the host knows.
bool readVerb(const std::vector<std::string>& positional, HostRequest& request, std::string& error) {
    if (positional.empty()) {
        error = "usage: VERB [--option value]...; verbs: widgets, placeholder, snapshot, timeline, render, gallery";
        return false;
    }
    request.verb = positional[0];
    // Checked against the live table, so any verb added to hostVerbs is accepted here with no
    // other change.
    if (!hostVerbs().count(request.verb)) {
        error = "unknown verb \"" + request.verb + "\"";
        return false;
    }
    if (positional.size() > 1) {
        error = "unexpected argument \"" + positional[1] + "\"";
        return false;
    }
    return true;
}

// The device's options, taken as they are (applyDeviceOptions checks them); false for any other.
bool readDeviceOption(const std::string& name, const std::string& value, DeviceOptions& device) {
    if (name == "--container") {
        device.container = value;
    } else if (name == "--now") {
        device.now = value;
    } else if (name == "--lang") {
        device.language = value;
    } else if (name == "--tz") {
        device.timeZone = value;
    } else if (name == "--os") {
        device.osVersion = value;
    } else if (name == "--icloud") {
        device.iCloud = value;
    } else {
        // A false answer makes parseHostRequest pass the option on to readRequestOption.
        return false;
    }
    return true;
}

// The widget's and the drawing's options, each checked here: the complaint about a bad value.
std::optional<std::string> readRequestOption(const std::string& name, const std::string& value, HostRequest& request) {
    if (name == "--kind") {
        request.kind = value;
    } else if (name == "--family") {
        // An unknown name leaves request.family empty, and the complaint lists the accepted names.
        request.family = familyFromShortName(value);
        if (!request.family) return "--family: unknown family \"" + value + "\" (small, medium or large)";
    } else if (name == "--intent") {
        request.intent = value;
    } else if (name == "--appearance") {
        if (value != "light" && value != "dark") return "--appearance: expected light or dark, got \"" + value + "\"";
        request.appearance = value;
    } else if (name == "--scale") {
        request.scale = drawingScale(value);
        if (!request.scale) return "--scale: expected a number of pixels per point, got \"" + value + "\"";
    } else if (name == "--format") {
        if (value != "png" && value != "svg" && value != "tree") {
            return "--format: expected png, svg or tree, got \"" + value + "\"";
        }
        request.format = value;
    } else if (name == "--out") {
        request.out = value;
    } else if (name == "--request") {
        if (value != "placeholder" && value != "snapshot" && value != "timeline") {
            return "--request: expected placeholder, snapshot or timeline, got \"" + value + "\"";
        }
        request.request = value;
    }
    // A name matched by no branch is accepted without effect.
    return std::nullopt;
}

}  // namespace

std::optional<double> drawingScale(const std::string& text) {
    double value = 0;
    // from_chars must consume the whole text, so "2x" and " 2" fail, and "inf" or "nan" parse but
    // fail isfinite. For example "2" gives 2.0, while "0" fails because it is not above 0 and "17"
    // fails because it exceeds kMaxDrawingScale (16).
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value <= 0 ||
        value > kMaxDrawingScale) {
        return std::nullopt;
    }
    return value;
}

std::map<std::string, HostVerb>& hostVerbs() {
    // Built on the first call and returned as a mutable reference, so verbs added later are seen
    // by readVerb and NSExtensionMain; placeholder and snapshot share verbEntry.
    static std::map<std::string, HostVerb> verbs = {
        {"widgets", verbWidgets},
        {"placeholder", verbEntry},
        {"snapshot", verbEntry},
        {"timeline", verbTimeline},
        {"render", verbRender},
        {"gallery", verbGallery},
    };
    return verbs;
}

std::optional<HostRequest> parseHostRequest(const std::vector<std::string>& arguments, std::string& error) {
    auto line = foundation::readCommandLine(arguments, kValueOptions, error);
    if (!line) return std::nullopt;
    HostRequest request;
    // The verb is checked before any option, and the first bad option value stops the parse;
    // device values are only stored here and are checked later by applyDeviceOptions.
    if (!readVerb(line->positional, request, error)) return std::nullopt;
    for (const auto& [name, value] : line->options) {
        if (readDeviceOption(name, value, request.device)) continue;
        if (auto complaint = readRequestOption(name, value, request)) {
            error = std::move(*complaint);
            return std::nullopt;
        }
    }
    return request;
}

std::optional<ResolvedWidget> resolveWidget(const HostRequest& request, const WidgetBundle& bundle,
                                            std::string& error) {
    if (!request.kind) {
        error = request.verb + ": --kind is required";
        return std::nullopt;
    }
    // The first non-empty configuration whose kind matches decides the answer, even when a later
    // one of the same kind would fit; for example, --kind K without --family takes K's first
    // family.
    for (const auto& configuration : bundle.body()) {
        if (configuration.type() == WidgetConfiguration::Type::empty || configuration.kind() != *request.kind) continue;
        if (configuration.families().empty()) {
            error = "--kind: widget \"" + *request.kind + "\" supports no family";
            return std::nullopt;
        }
        WidgetFamily family = request.family.value_or(configuration.families().front());
        if (!configuration.supports(family)) {
            error = "--family: widget \"" + *request.kind + "\" is not offered in the " + shortName(family) + " family";
            return std::nullopt;
        }
        // Only an intent configuration accepts --intent.
        if (request.intent && configuration.type() != WidgetConfiguration::Type::intentConfiguration) {
            error = "--intent: widget \"" + *request.kind + "\" has no configuration intent";
            return std::nullopt;
        }
        return ResolvedWidget{configuration, family};
    }
    // An unknown kind is reported together with the current major system version, since what a
    // bundle lists can depend on it.
    auto version = operatingSystemVersion();
    error = "--kind: no widget of kind \"" + *request.kind + "\" on iOS " + std::to_string(version.majorVersion);
    return std::nullopt;
}

std::string programName() {
    std::string name = foundation::currentFileSystem()->executablePath().filename().string();
    // Falls back to the bundle's CFBundleExecutable when the executable path has no file name.
    if (name.empty()) name = foundation::NSBundle::mainBundle()->infoString("CFBundleExecutable").value_or("");
    return name;
}

void writeErrorLine(std::ostream& err, const std::string& message) {
    const std::string name = programName();
    if (!name.empty()) err << foundation::printableText(name) << ": ";
    err << foundation::printableText(message) << "\n";
}

int NSExtensionMain(const std::vector<std::string>& arguments, const std::function<int()>& programMain,
                    std::ostream& out, std::ostream& err) {
    std::string error;
    auto request = parseHostRequest(arguments, error);
    if (!request) {
        writeErrorLine(err, error);
        return 2;
    }
    // Device options go in before programMain, so widget bodies and availability checks read the
    // requested system version, date and language.
    if (auto deviceError = applyDeviceOptions(request->device)) {
        writeErrorLine(err, *deviceError);
        return 2;
    }
    if (int status = programMain(); status != 0) return status;
    // Read only after programMain, because programMain is what installs the bundle.
    auto bundle = WidgetBundle::installed();
    if (!bundle) {
        writeErrorLine(err, "the program handed no widget bundle to the framework");
        return 1;
    }
    // at() finds the verb, because readVerb already confirmed the name against this same table.
    return hostVerbs().at(request->verb)(*request, *bundle, out, err);
}

int NSExtensionMain(int argc, char** argv, const std::function<int()>& programMain) {
    // An extension reads the container that the host app writes; it never writes the store, and
    // reading it leaves its files as they were, even while the app has it open. The request's
    // device options are applied over this environment.
    foundation::Environment environment = foundation::Environment::current();
    environment.setSetting(coredata::StoreSettings{.opensExistingStoresForReadingOnly = true});
    foundation::Environment::install(std::move(environment));
    // Drops argv[0], the program name; parseHostRequest expects only the arguments after it.
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return NSExtensionMain(arguments, programMain, std::cout, std::cerr);
}

}  // namespace widgetkit
