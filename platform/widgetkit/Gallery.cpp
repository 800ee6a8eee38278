#include "platform/widgetkit/Gallery.h"

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/widgetkit/WidgetCenter.h"
#include "platform/widgetkit/WidgetRenderer.h"

#include <filesystem>
#include <sstream>

namespace widgetkit {

namespace {

std::string escapeHTML(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

std::string number(double value) {
    std::ostringstream s;
    s << value;
    return s.str();
}

// One drawing of the gallery.
struct Picture {
    std::string appearance;
    std::string fileName;  // relative to the gallery folder; empty when nothing was drawn
    std::string problem;
    nlohmann::ordered_json drawn;  // the entry with its file, widget URL and links
};

// One widget in one family and configuration, in both appearances.
struct Row {
    std::string kind;
    std::string displayName;
    WidgetFamily family;
    std::optional<std::string> intent;
    std::string configurationText;
    std::vector<Picture> pictures;
};

std::string configurationText(const WidgetConfiguration& configuration, const std::optional<std::string>& intent,
                              const std::vector<Picture>& pictures) {
    if (configuration.type() != WidgetConfiguration::Type::intentConfiguration) return "static";
    if (!intent) return "intent: unset";
    for (const auto& p : pictures) {
        const auto& c = p.drawn.is_object() && p.drawn.contains("configuration") ? p.drawn["configuration"]
                                                                                  : nlohmann::ordered_json();
        if (c.is_object() && c.contains("type") && c["type"].is_object() && c["type"].contains("displayString") &&
            c["type"]["displayString"].is_string()) {
            return "intent: " + *intent + " (" + c["type"]["displayString"].get<std::string>() + ")";
        }
    }
    return "intent: " + *intent;
}

std::string linksHTML(const nlohmann::ordered_json& drawn) {
    std::string html;
    if (drawn.contains("widgetURL") && drawn["widgetURL"].is_string()) {
        html += "<div class=\"url\">widget URL: " + escapeHTML(drawn["widgetURL"].get<std::string>()) + "</div>";
    } else {
        html += "<div class=\"url\">widget URL: none</div>";
    }
    if (drawn.contains("links") && !drawn["links"].empty()) {
        html += "<ul>";
        for (const auto& l : drawn["links"]) {
            const auto& r = l["rect"];
            html += "<li>" + escapeHTML(l["url"].get<std::string>()) + " at (" + number(r[0].get<double>()) + ", " +
                    number(r[1].get<double>()) + ") " + number(r[2].get<double>()) + " &times; " +
                    number(r[3].get<double>()) + "</li>";
        }
        html += "</ul>";
    }
    return html;
}

std::string indexHTML(const std::vector<Row>& rows) {
    std::string html =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Widget gallery</title>\n"
        "<style>body{font-family:sans-serif;background:#8e8e93;margin:24px}"
        "section{background:#f2f2f7;border-radius:12px;padding:12px 16px;margin-bottom:16px}"
        "h2{font-size:16px;margin:0 0 8px}.pictures{display:flex;gap:24px;flex-wrap:wrap}"
        "figure{margin:0}figcaption{font-size:12px;color:#333;max-width:380px}"
        "figcaption ul{margin:4px 0;padding-left:16px}.dark{background:#1c1c1e;color:#eee}"
        ".dark figcaption{color:#ddd}.problem{color:#b00}</style></head><body>\n"
        "<h1>Widget gallery</h1>\n";
    for (const auto& row : rows) {
        const auto size = ui::widgetSize(row.family);
        html += "<section>\n<h2>" + escapeHTML(row.kind) + " &middot; " + shortName(row.family) + " &middot; " +
                escapeHTML(row.configurationText) + "</h2>\n";
        if (!row.displayName.empty()) html += "<div>" + escapeHTML(row.displayName) + "</div>\n";
        html += "<div class=\"pictures\">\n";
        for (const auto& p : row.pictures) {
            html += "<figure>";
            if (!p.fileName.empty()) {
                html += "<img src=\"" + escapeHTML(p.fileName) + "\" width=\"" + number(size.width) + "\" height=\"" +
                        number(size.height) + "\" alt=\"" + escapeHTML(row.kind + ", " + shortName(row.family) + ", " +
                                                                         row.configurationText + ", " + p.appearance) +
                        "\">";
            }
            html += "<figcaption><b>" + p.appearance + "</b>";
            if (!p.problem.empty()) {
                html += " <span class=\"problem\">" + escapeHTML(p.problem) + "</span>";
            } else {
                html += linksHTML(p.drawn);
            }
            html += "</figcaption></figure>\n";
        }
        html += "</div>\n</section>\n";
    }
    html += "</body></html>\n";
    return html;
}

// The entry the home screen shows now: the last one of the timeline whose date has come, or the
// first when none has yet. The snapshot would not do: providers may make it cheaply (a running
// fast at no progress, say), as the widget picker is content with that.
std::optional<HostEntry> currentEntry(const WidgetConfiguration& configuration, const std::optional<std::string>& intent,
                                      const TimelineProviderContext& context) {
    auto timeline = configuration.timeline(intent, context);
    if (!timeline || timeline->entries.empty()) return std::nullopt;
    const foundation::NSDate now = foundation::NSDate::now();
    const HostEntry* current = &timeline->entries.front();
    for (const auto& entry : timeline->entries) {
        if (entry.date <= now) current = &entry;
    }
    return *current;
}

// The intents the gallery draws a widget with: each option offered for an intent widget's kind, or
// none (unconfigured) for a static widget or a kind without options.
std::vector<std::optional<std::string>> intentsToDraw(const WidgetConfiguration& configuration,
                                                      const IntentOptionsSource& intentOptionsSource) {
    std::vector<std::optional<std::string>> intents = {std::nullopt};
    if (configuration.type() == WidgetConfiguration::Type::intentConfiguration && intentOptionsSource) {
        auto offered = intentOptionsSource(configuration.kind());
        if (!offered.empty()) intents.assign(offered.begin(), offered.end());
    }
    return intents;
}

Picture drawPicture(const WidgetConfiguration& configuration, WidgetFamily family,
                    const std::optional<HostEntry>& entry, RenderOptions& options, const std::string& stem, bool dark) {
    Picture picture;
    picture.appearance = dark ? "dark" : "light";
    options.dark = dark;
    std::string error;
    std::optional<nlohmann::ordered_json> drawn;
    if (!entry) {
        error = "the widget's provider gave no timeline";
    } else {
        drawn = renderEntry(configuration, family, *entry, options, stem + "-" + picture.appearance, error);
    }
    if (drawn) {
        picture.drawn = std::move(*drawn);
        picture.fileName = std::filesystem::path(picture.drawn["file"].get<std::string>()).filename().string();
    } else {
        picture.problem = error;
    }
    return picture;
}

// One widget in one family and configuration, drawn in both appearances.
Row drawRow(const WidgetConfiguration& configuration, WidgetFamily family, const std::optional<std::string>& intent,
            RenderOptions& options) {
    Row row{configuration.kind(), configuration.displayName(), family, intent, {}, {}};
    // Drawn as installed on the home screen, not as a preview in the widget picker.
    TimelineProviderContext context;
    context.family = family;
    context.isPreview = false;
    context.displaySize = ui::widgetSize(family);
    const std::string stem = widgetFileStem(configuration.kind(), family, intent);
    // One entry for both appearances: the home screen shows the same moment in either.
    const auto entry = currentEntry(configuration, intent, context);
    for (bool dark : {false, true}) {
        row.pictures.push_back(drawPicture(configuration, family, entry, options, stem, dark));
    }
    row.configurationText = configurationText(configuration, intent, row.pictures);
    return row;
}

// The row's pictures as the answer lists them.
void listPictures(const Row& row, nlohmann::ordered_json& listed) {
    for (const auto& p : row.pictures) {
        nlohmann::ordered_json j;
        j["kind"] = row.kind;
        j["family"] = shortName(row.family);
        j["intent"] = row.intent ? nlohmann::ordered_json(*row.intent) : nlohmann::ordered_json(nullptr);
        j["appearance"] = p.appearance;
        if (p.problem.empty()) {
            j["date"] = p.drawn.contains("date") ? p.drawn["date"] : nlohmann::ordered_json(nullptr);
            j["file"] = p.drawn["file"];
            j["widgetURL"] = p.drawn["widgetURL"];
            j["links"] = p.drawn["links"];
        } else {
            j["problem"] = p.problem;
        }
        listed.push_back(std::move(j));
    }
}

// A folder that takes no file is a fault of the request, as one that is not a folder.
bool outputRefused(const Row& row) {
    const auto& problem = row.pictures.front().problem;
    return !problem.empty() && problem.rfind("--out", 0) == 0;
}

int writeIndex(const std::vector<Row>& rows, nlohmann::ordered_json listed, const RenderOptions& options,
               std::ostream& out, std::ostream& err) {
    const std::string index = (std::filesystem::path(options.outDir) / "index.html").string();
    if (!foundation::writeFileAtomically(index, indexHTML(rows))) {
        writeErrorLine(err, "--out: cannot write " + index);
        return 2;
    }
    nlohmann::ordered_json answer;
    answer["index"] = index;
    answer["pictures"] = std::move(listed);
    out << foundation::JSONSerialization::answerText(answer, 2) << "\n";
    return 0;
}

}  // namespace

int verbGallery(const HostRequest& request, const WidgetBundle& bundle, std::ostream& out, std::ostream& err) {
    if (!request.out) {
        writeErrorLine(err, "gallery: --out is required");
        return 2;
    }
    RenderOptions options = renderOptions(request);
    options.format = "png";
    std::string outError;
    if (!makeOutputFolder(options.outDir, outError)) {
        writeErrorLine(err, outError);
        return 2;
    }

    std::vector<Row> rows;
    std::vector<WidgetInfo> installed;
    auto listed = nlohmann::ordered_json::array();
    const IntentOptionsSource source = intentOptionsSource();
    for (const auto& configuration : bundle.body()) {
        if (configuration.type() == WidgetConfiguration::Type::empty) continue;
        const auto intents = intentsToDraw(configuration, source);
        for (auto family : configuration.families()) {
            for (const auto& intent : intents) {
                Row row = drawRow(configuration, family, intent, options);
                listPictures(row, listed);
                if (outputRefused(row)) {
                    WidgetCenter::shared().addConfigurations(installed);  // the rows drawn before it
                    writeErrorLine(err, row.pictures.front().problem);
                    return 2;
                }
                if (row.pictures.front().problem.empty() || row.pictures.back().problem.empty()) {
                    installed.push_back(WidgetInfo{row.kind, family, intent});
                }
                rows.push_back(std::move(row));
            }
        }
    }

    // One update of the host's list for the whole gallery: one wait at most for its lock.
    WidgetCenter::shared().addConfigurations(installed);
    return writeIndex(rows, std::move(listed), options, out, err);
}

}  // namespace widgetkit
