/*
 * Implements the render verb. It resolves the requested widget, asks its provider for a timeline,
 * snapshot or placeholder, lays out each entry's view through the drawing module and writes one
 * file per entry into the output folder. drawEntry turns an entry into a display list, renderEntry
 * writes that list and builds the entry's JSON answer, and widgetFileStem names the files from
 * kind, family and intent. After every entry is written, the widget is recorded in WidgetCenter
 * and a JSON answer goes to the output stream. Request faults exit with 2, provider or drawing
 * faults with 1.
 */
#include "platform/widgetkit/WidgetRenderer.h"

#include "platform/ui/Layout.h"
#include "platform/ui/View.h"
#include "platform/widgetkit/DrawingModule.h"
#include "platform/widgetkit/WidgetCenter.h"

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/JSONSerialization.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>

namespace widgetkit {

namespace {

// The content's answer as a view: content closures return a view or one of its kinds.
std::optional<ui::View> asView(const std::any& content) {
    // Tried in turn: a full view, then a bare text or image wrapped into a view; any other type,
    // including an empty any, gives nullopt.
    if (const auto* v = std::any_cast<ui::View>(&content)) return *v;
    if (const auto* t = std::any_cast<ui::Text>(&content)) return ui::View(*t);
    if (const auto* i = std::any_cast<ui::Image>(&content)) return ui::View(*i);
    return std::nullopt;
}

nlohmann::ordered_json linksJSON(const ui::DisplayList& list) {
    auto links = nlohmann::ordered_json::array();
    for (const auto& link : list.links) {
        nlohmann::ordered_json l;
        l["rect"] = {link.rect.origin.x, link.rect.origin.y, link.rect.size.width, link.rect.size.height};
        l["url"] = link.url;
        links.push_back(std::move(l));
    }
    return links;
}

}  // namespace

RenderOptions renderOptions(const HostRequest& request) {
    RenderOptions options;
    if (request.format) options.format = *request.format;
    if (request.scale) options.scale = *request.scale;
    // Only the exact text "dark" selects the dark scheme; any other appearance, or none, is light.
    options.dark = request.appearance && *request.appearance == "dark";
    if (request.out) options.outDir = *request.out;
    return options;
}

std::optional<ui::DisplayList> drawEntry(const WidgetConfiguration& configuration, WidgetFamily family,
                                         const HostEntry& entry, bool dark, std::string& error) {
    if (!configuration.hasContent()) {
        error = "widget \"" + configuration.kind() + "\" declares no view";
        return std::nullopt;
    }
    auto view = asView(configuration.content(entry.entry));
    if (!view) {
        error = "widget \"" + configuration.kind() + "\" gave something that is not a view";
        return std::nullopt;
    }
    const auto* drawing = drawingModule(error);
    if (!drawing) return std::nullopt;
    ui::EnvironmentValues environment;
    environment.colorScheme = dark ? ui::ColorScheme::dark : ui::ColorScheme::light;
    environment.date = entry.date;
    return ui::layoutWidget(*view, family, environment, drawing->threadMeasurer());
}

std::optional<nlohmann::ordered_json> renderEntry(const WidgetConfiguration& configuration, WidgetFamily family,
                                                  const HostEntry& entry, const RenderOptions& options,
                                                  const std::string& fileStem, std::string& error) {
    auto list = drawEntry(configuration, family, entry, options.dark, error);
    if (!list) return std::nullopt;
    // The tree format is plain text, so it gets a .txt extension; png and svg keep their own name.
    const std::string extension = options.format == "tree" ? "txt" : options.format;
    const std::string file = (std::filesystem::path(options.outDir) / (fileStem + "." + extension)).string();
    bool written = false;
    // drawEntry has loaded the module already.
    const auto* drawing = drawingModule(error);
    if (options.format == "png") {
        written = drawing->writePNG(*list, options.scale, file);
    } else if (options.format == "svg") {
        written = drawing->writeSVG(*list, file);
    } else {
        // Any format other than png or svg writes the display list's dump as text.
        written = foundation::writeFileAtomically(file, list->dump());
    }
    if (!written) {
        // The "--out:" prefix is what verbRender looks for to report this as a request fault with
        // exit code 2.
        error = "--out: cannot write " + file;
        return std::nullopt;
    }
    // The answer starts from the entry's own JSON when that is an object, so its fields come
    // first; file, widgetURL (null when absent) and links follow.
    nlohmann::ordered_json j = entry.json.is_object() ? entry.json : nlohmann::ordered_json::object();
    j["file"] = file;
    j["widgetURL"] = list->widgetURL ? nlohmann::ordered_json(*list->widgetURL) : nlohmann::ordered_json(nullptr);
    j["links"] = linksJSON(*list);
    return j;
}

bool makeOutputFolder(const std::string& outDir, std::string& error) {
    std::error_code ec;
    // The error code is ignored: the status check afterwards decides, so an existing folder passes
    // and a path that names a file fails.
    std::filesystem::create_directories(outDir, ec);
    if (foundation::currentFileSystem()->status(outDir).kind != foundation::FileStatus::Kind::directory) {
        error = "--out: not a directory: " + outDir;
        return false;
    }
    return true;
}

std::string fileNamePart(const std::string& text) {
    std::string part;
    for (unsigned char c : text) {
        // The < 0x80 test keeps only ASCII letters and digits, whatever the locale's isalnum
        // accepts.
        if (std::isalnum(c) && c < 0x80) {
            part += static_cast<char>(std::tolower(c));
        } else if (!part.empty() && part.back() != '-') {
            part += '-';
        }
    }
    while (!part.empty() && part.back() == '-') part.pop_back();
    // A text with no ASCII letter or digit yields "widget" for its part.
    return part.empty() ? "widget" : part;
}

std::string widgetFileStem(const std::string& kind, WidgetFamily family, const std::optional<std::string>& intent) {
    std::string stem = fileNamePart(kind);
    stem += '-';
    stem += shortName(family);
    if (intent) {
        stem += '-';
        stem += fileNamePart(*intent);
    }
    // E.g. kind "Weather Now!", systemMedium and intent "Paris, FR" give
    // "weather-now-medium-paris-fr", returned as is when it fits.
    if (stem.size() <= kMaxWidgetFileStemBytes) return stem;
    // Too long for a file name once the drawing's suffixes and a temporary's are added: the start
    // of the name, which still tells the widget, and a hash of the whole configuration, which
    // tells one configuration from another.
    uint64_t hash = 0xcbf29ce484222325ULL;  // FNV-1a, 64 bits
    auto mix = [&hash](std::string_view text) {
        for (unsigned char c : text) {
            hash ^= c;
            hash *= 0x100000001b3ULL;
        }
        hash ^= 0xff;  // ends each part, so that no two splits of one text hash alike
        hash *= 0x100000001b3ULL;
    };
    mix(kind);
    mix(shortName(family));
    if (intent) mix(*intent);
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    // Cutting to the limit less 17 leaves room for '-' and the 16 hex digits, so the result stays
    // within kMaxWidgetFileStemBytes.
    stem.resize(kMaxWidgetFileStemBytes - sizeof hex);
    while (!stem.empty() && stem.back() == '-') stem.pop_back();
    return stem + "-" + hex;
}

int verbRender(const HostRequest& request, const WidgetBundle& bundle, std::ostream& out, std::ostream& err) {
    std::string error;
    auto widget = resolveWidget(request, bundle, error);
    if (!widget) {
        writeErrorLine(err, error);
        return 2;
    }
    const RenderOptions options = renderOptions(request);
    if (!makeOutputFolder(options.outDir, error)) {
        writeErrorLine(err, error);
        return 2;
    }

    TimelineProviderContext context;
    context.family = widget->family;
    context.displaySize = ui::widgetSize(widget->family);
    // Without a request the verb draws the timeline; any value other than "timeline" or
    // "placeholder" asks for a snapshot.
    const std::string what = request.request.value_or("timeline");
    std::vector<HostEntry> entries;
    std::optional<HostTimeline> timeline;
    if (what == "timeline") {
        timeline = widget->configuration.timeline(request.intent, context);
        if (timeline) entries = timeline->entries;
    } else {
        auto entry = what == "placeholder" ? widget->configuration.placeholder(context)
                                           : widget->configuration.snapshot(request.intent, context);
        if (entry) entries.push_back(std::move(*entry));
    }
    // A timeline counts as given even with no entries, and then nothing is drawn; a placeholder or
    // snapshot must yield its one entry.
    if (what == "timeline" ? !timeline : entries.empty()) {
        writeErrorLine(err, "render: the widget's provider gave no " + what);
        return 1;
    }

    std::string stem = widgetFileStem(widget->configuration.kind(), widget->family, request.intent);
    stem += options.dark ? "-dark" : "-light";

    auto drawn = nlohmann::ordered_json::array();
    for (size_t i = 0; i < entries.size(); ++i) {
        // Timeline files are numbered by entry, e.g. "weather-now-medium-light-0"; a single entry
        // takes the request's name, e.g. "-placeholder".
        const std::string fileStem = what == "timeline" ? stem + "-" + std::to_string(i) : stem + "-" + what;
        auto j = renderEntry(widget->configuration, widget->family, entries[i], options, fileStem, error);
        if (!j) {
            // A folder that takes no file is a fault of the request, as one that is not a folder.
            const bool unwritable = error.rfind("--out:", 0) == 0;
            writeErrorLine(err, unwritable ? error : "render: " + error);
            return unwritable ? 2 : 1;
        }
        drawn.push_back(std::move(*j));
    }
    // Recorded as installed; a failure to record is logged by the widget centre and ignored here.
    WidgetCenter::shared().addConfiguration(WidgetInfo{widget->configuration.kind(), widget->family, request.intent});

    nlohmann::ordered_json answer;
    answer["kind"] = widget->configuration.kind();
    answer["family"] = shortName(widget->family);
    if (what == "timeline") {
        answer["entries"] = std::move(drawn);
        answer["policy"] = timeline->policy.json();
    } else {
        // drawn holds exactly one element here, because the single-entry branch returned earlier
        // when entries was empty.
        answer["entry"] = std::move(drawn[0]);
    }
    out << foundation::JSONSerialization::answerText(answer, 2) << "\n";
    return 0;
}

}  // namespace widgetkit
