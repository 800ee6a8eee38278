/*
 * Drives the widget extension's command line in process, through NSExtensionMain with bundles of
 * test widgets, and checks what its render and gallery verbs write. Each drawn entry gets one file
 * (PNG, SVG or a text tree), and a JSON answer on the output stream names files, links, dates and
 * widget URLs. The gallery also writes an HTML index. The test widgets cover a static timeline
 * with a live timer, an intent choice, a widget with no view, and a timeline whose snapshot
 * differs from its entries. The fixture's run helper pins the clock with --now and captures both
 * streams, while installed() reads back what the widget centre recorded as drawn. Further tests
 * cover option errors, file names for very long intents, and refusing to replace special files.
 */
#include "platform/widgetkit/Gallery.h"
#include "platform/widgetkit/NSExtensionMain.h"
#include "platform/widgetkit/WidgetCenter.h"
#include "platform/widgetkit/WidgetRenderer.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/View.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/TempDir.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

namespace {

using foundation::NSDate;
using namespace widgetkit;

// Every run appends this as --now, so timeline dates and timers are fixed; a render's second entry
// lies 60 seconds after it.
const char* const kStart = "2026-12-14T05:58:24Z";

// A tile: a 40-point link square at (10, 10), a live timer counting up from the timeline's start,
// a widget URL and a container background that differs by appearance.
struct TileEntry {
    NSDate date;
    // The timer's origin, equal to now for every timeline entry, so the timer advances with each
    // entry's date.
    NSDate started;
    // The intent's chosen identifier; when set, the view shows it in place of the timer.
    std::optional<std::string> choice;
};

// Builds the per-entry JSON in the render answer. The configuration object appears only for intent
// entries, with a display string of "Choice " plus the identifier, which the gallery page shows.
nlohmann::ordered_json toJSON(const TileEntry& e) {
    nlohmann::ordered_json j;
    j["date"] = e.date.iso8601();
    if (e.choice) {
        j["configuration"]["type"] = {{"identifier", *e.choice}, {"displayString", "Choice " + *e.choice}};
    }
    return j;
}

ui::View tileView(const TileEntry& e) {
    using namespace ui;
    // A timer-style text counts from started to the entry's date, so entries 60 seconds apart read
    // 0:00, 1:00 and 2:00.
    auto label = e.choice ? Text(*e.choice) : Text(e.started, Text::DateStyle::timer);
    // The 10-point padding puts the 40-point link at (10, 10), the rectangle the tests expect in
    // links. The unbounded frame fills the canvas from its top-left corner.
    return VStack(HorizontalAlignment::leading, 4,
                  {Link("test://widget/square", View(Color::red).frame(40, 40)), label})
        .padding(10)
        .frame(FlexFrame{.maxWidth = 1e9, .maxHeight = 1e9, .alignment = Alignment::topLeading})
        .widgetURL("test://widget/tile")
        .containerBackground(View(Color(RGBA{1, 1, 1, 1}, RGBA{0, 0, 0, 1})));
}

struct TileProvider {
    using Entry = TileEntry;
    // Placeholder and snapshot give a single entry at now with no choice, so their timer reads
    // 0:00.
    Entry placeholder(const TimelineProviderContext&) const { return {NSDate::now(), NSDate::now(), std::nullopt}; }
    void getSnapshot(const TimelineProviderContext&, const std::function<void(Entry)>& completion) const {
        completion({NSDate::now(), NSDate::now(), std::nullopt});
    }
    void getTimeline(const TimelineProviderContext&, const std::function<void(Timeline<Entry>)>& completion) const {
        Timeline<Entry> t;
        // Three entries at now, now plus 60 and now plus 120 seconds, each started at now.
        for (int i = 0; i < 3; ++i) t.entries.push_back({NSDate::now().dateByAddingTimeInterval(60.0 * i), NSDate::now(), {}});
        t.policy = TimelineReloadPolicy::never();
        completion(t);
    }
};

struct PickIntent {
    std::optional<std::string> type;
};

struct PickProvider {
    using Entry = TileEntry;
    using Intent = PickIntent;
    Entry placeholder(const TimelineProviderContext&) const { return {NSDate::now(), NSDate::now(), std::nullopt}; }
    void getSnapshot(std::shared_ptr<Intent> intent, const TimelineProviderContext&,
                     const std::function<void(Entry)>& completion) const {
        // The intent comes from the IntentType builder in PickWidget, which is fed the --intent
        // option.
        completion({NSDate::now(), NSDate::now(), intent->type});
    }
    void getTimeline(std::shared_ptr<Intent> intent, const TimelineProviderContext&,
                     const std::function<void(Timeline<Entry>)>& completion) const {
        completion({{{NSDate::now(), NSDate::now(), intent->type}}, TimelineReloadPolicy::never()});
    }
};

struct TileWidget {
    std::string kind = "Tile Widget";
    WidgetConfiguration body() const {
        return StaticConfiguration(kind, TileProvider{}, tileView)
            .configurationDisplayName("Tile")
            .supportedFamilies({WidgetFamily::systemSmall, WidgetFamily::systemMedium});
    }
};

struct PickWidget {
    std::string kind = "Pick";
    WidgetConfiguration body() const {
        // Wraps the chosen identifier, which may be absent, in a new PickIntent.
        IntentType<PickIntent> intent{[](const std::optional<std::string>& id) {
            return std::make_shared<PickIntent>(PickIntent{id});
        }};
        return IntentConfiguration(kind, intent, PickProvider{}, tileView)
            .supportedFamilies({WidgetFamily::systemLarge});
    }
};

// Declares no view yet.
struct BlankWidget {
    std::string kind = "Blank";
    WidgetConfiguration body() const {
        // A null view makes drawing fail: render exits with status 1 naming the kind, and the
        // gallery reports a problem for each appearance.
        return StaticConfiguration(kind, TileProvider{}, nullptr).supportedFamilies({WidgetFamily::systemSmall});
    }
};

struct RenderBundle : WidgetBundle {
    std::vector<WidgetConfiguration> body() const override {
        // The gallery draws in this order, and the installed list after a gallery run follows it.
        return WidgetBundleBuilder(TileWidget{}, PickWidget{}, BlankWidget{});
    }
};

// A widget whose snapshot is not what it shows: its snapshot reads "preview", its timeline holds
// an entry a minute from two minutes before the present to one after, each reading its offset.
struct DatedEntry {
    NSDate date;
    std::string label;
};

nlohmann::ordered_json toJSON(const DatedEntry& e) { return {{"date", e.date.iso8601()}, {"label", e.label}}; }

struct DatedProvider {
    using Entry = DatedEntry;
    Entry placeholder(const TimelineProviderContext&) const { return {NSDate::now(), "placeholder"}; }
    void getSnapshot(const TimelineProviderContext&, const std::function<void(Entry)>& completion) const {
        completion({NSDate::now(), "preview"});
    }
    void getTimeline(const TimelineProviderContext&, const std::function<void(Timeline<Entry>)>& completion) const {
        Timeline<Entry> t;
        // At the pinned now, the last entry whose time has come is the one at -1 minutes, index 1.
        for (int minutes : {-2, -1, 1}) {
            t.entries.push_back({NSDate::now().dateByAddingTimeInterval(60.0 * minutes), std::to_string(minutes)});
        }
        t.policy = TimelineReloadPolicy::never();
        completion(t);
    }
};

struct DatedWidget {
    std::string kind = "Dated";
    WidgetConfiguration body() const {
        return StaticConfiguration(kind, DatedProvider{}, [](const DatedEntry& e) -> ui::View {
                   return ui::View(ui::Text(e.label)).containerBackground(ui::View(ui::Color::clear));
               })
            .supportedFamilies({WidgetFamily::systemSmall});
    }
};

struct DatedBundle : WidgetBundle {
    std::vector<WidgetConfiguration> body() const override { return WidgetBundleBuilder(DatedWidget{}); }
};

// Exit status and the two captured streams of one run.
struct Answer {
    int status;
    std::string out;
    std::string err;
};

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Width and height from a PNG's header.
std::pair<int, int> pngSize(const std::string& bytes) {
    auto be32 = [&](size_t at) {
        return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
               (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
    };
    // Too short to hold the signature and the IHDR size fields, or lacking PNG at bytes 1 to 3,
    // gives 0 by 0.
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
    // Width and height are big-endian 32-bit fields at bytes 16 and 20, inside the IHDR chunk that
    // follows the 8-byte signature.
    return {be32(16), be32(20)};
}

class WidgetRendererTest : public ::testing::Test {
protected:
    // A state file inside the temp dir, so drawing records widgets there and installed() reads
    // them back.
    void SetUp() override { WidgetCenter::shared().setStateFilePath((dir / "state.json").string()); }

    template <class Bundle = RenderBundle>
    Answer run(std::vector<std::string> arguments) {
        arguments.insert(arguments.end(), {"--now", kStart});
        std::ostringstream out, err;
        // The lambda passed as the extension's entry point runs WidgetBundle::main for Bundle and
        // returns 0. Output and errors land in the two string streams instead of the process's
        // own.
        int status = NSExtensionMain(arguments, [] { WidgetBundle::main<Bundle>(); return 0; }, out, err);
        return {status, out.str(), err.str()};
    }

    std::vector<WidgetInfo> installed() {
        std::vector<WidgetInfo> widgets;
        // Any error is ignored here; only the list is returned.
        WidgetCenter::shared().getCurrentConfigurations([&](WidgetConfigurationsResult r) { widgets = r.configurations; });
        return widgets;
    }

    testsupport::ScopedEnvironment environment;
    testsupport::TempDir dir;
};

TEST_F(WidgetRendererTest, TimelineEntriesAreDrawnWithTheirFilesLinksAndWidgetURL) {
    const auto out = (dir / "png").string();
    auto a = run({"render", "--kind", "Tile Widget", "--family", "medium", "--scale", "2", "--out", out});
    ASSERT_EQ(a.status, 0) << a.err;
    auto j = nlohmann::json::parse(a.out);
    EXPECT_EQ(j["kind"], "Tile Widget");
    EXPECT_EQ(j["family"], "medium");
    EXPECT_EQ(j["policy"], nlohmann::json::parse(R"({"type":"never"})"));
    ASSERT_EQ(j["entries"].size(), 3u);
    std::set<std::string> files;
    for (const auto& e : j["entries"]) {
        const std::string file = e["file"];
        files.insert(file);
        // Each entry's file lands directly in the --out folder.
        EXPECT_EQ(std::filesystem::path(file).parent_path(), std::filesystem::path(out));
        // The medium canvas at 2 pixels a point.
        EXPECT_EQ(pngSize(readFile(file)), std::make_pair(728, 340)) << file;
        EXPECT_EQ(e["widgetURL"], "test://widget/tile");
        EXPECT_EQ(e["links"], nlohmann::json::parse(R"([{"rect":[10,10,40,40],"url":"test://widget/square"}])"));
    }
    // Three distinct files, one for each entry.
    EXPECT_EQ(files.size(), 3u);
    // The second entry lies 60 seconds after kStart.
    EXPECT_EQ(j["entries"][1]["date"], "2026-12-14T05:59:24Z");
    // What was drawn counts as installed, once.
    run({"render", "--kind", "Tile Widget", "--family", "medium", "--out", out});
    EXPECT_EQ(installed(), (std::vector<WidgetInfo>{{"Tile Widget", WidgetFamily::systemMedium, std::nullopt}}));
}

TEST_F(WidgetRendererTest, TimersReadAtEachEntrysDateAndTheAppearanceColoursTheCanvas) {
    const auto out = (dir / "tree").string();
    auto a = run({"render", "--kind", "Tile Widget", "--format", "tree", "--out", out});
    ASSERT_EQ(a.status, 0) << a.err;
    auto j = nlohmann::json::parse(a.out);
    ASSERT_EQ(j["entries"].size(), 3u);
    // The quotes keep a timer text from matching inside a longer string.
    const char* timers[] = {"\"0:00\"", "\"1:00\"", "\"2:00\""};
    for (size_t i = 0; i < 3; ++i) {
        const std::string dump = readFile(j["entries"][i]["file"].get<std::string>());
        EXPECT_NE(dump.find(timers[i]), std::string::npos) << dump;
        EXPECT_NE(dump.find("fill rgba(1.000,1.000,1.000,1.000)"), std::string::npos) << dump;
    }
    // Dark appearance with a snapshot request: the file name carries both words, and only the dark
    // fill appears.
    a = run({"render", "--kind", "Tile Widget", "--format", "tree", "--appearance", "dark", "--request", "snapshot",
             "--out", out});
    ASSERT_EQ(a.status, 0) << a.err;
    j = nlohmann::json::parse(a.out);
    const std::string file = j["entry"]["file"];
    EXPECT_NE(file.find("dark"), std::string::npos);
    EXPECT_NE(file.find("snapshot"), std::string::npos);
    const std::string dump = readFile(file);
    EXPECT_NE(dump.find("fill rgba(0.000,0.000,0.000,1.000)"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("fill rgba(1.000,1.000,1.000,1.000)"), std::string::npos) << dump;
}

TEST_F(WidgetRendererTest, PlaceholderSvgAndIntentChoiceGoToTheirOwnFiles) {
    const auto out = (dir / "svg").string();
    auto a = run({"render", "--kind", "Pick", "--intent", "b", "--format", "svg", "--request", "placeholder", "--out", out});
    ASSERT_EQ(a.status, 0) << a.err;
    auto j = nlohmann::json::parse(a.out);
    const std::string file = j["entry"]["file"];
    // The file name joins kind, family, intent, appearance and request.
    EXPECT_NE(file.find("pick-large-b-light-placeholder.svg"), std::string::npos) << file;
    EXPECT_NE(readFile(file).find("<svg"), std::string::npos);
    EXPECT_EQ(j["entry"]["links"][0]["url"], "test://widget/square");
    // Even a placeholder request records the widget, with its intent, as installed.
    EXPECT_EQ(installed(), (std::vector<WidgetInfo>{{"Pick", WidgetFamily::systemLarge, "b"}}));
}

TEST_F(WidgetRendererTest, BadRequestsNameTheOption) {
    const auto out = (dir / "bad").string();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string named;
    };
    // A bad option gives status 2 and is named in the message. Large is not one of Tile's
    // families, an --out naming the regular state file is refused, and a gallery without --out
    // names that option. Blank passes option checks and fails while drawing, with status 1 naming
    // the kind.
    const Case cases[] = {
        {{"render", "--kind", "Tile Widget", "--request", "later", "--out", out}, 2, "--request"},
        {{"render", "--kind", "Tile Widget", "--format", "jpeg", "--out", out}, 2, "--format"},
        {{"render", "--kind", "Tile Widget", "--scale", "0", "--out", out}, 2, "--scale"},
        {{"render", "--kind", "Tile Widget", "--appearance", "sepia", "--out", out}, 2, "--appearance"},
        {{"render", "--kind", "Tile Widget", "--family", "large", "--out", out}, 2, "--family"},
        {{"render", "--out", out}, 2, "--kind"},
        {{"render", "--kind", "Tile Widget", "--out", (dir / "state.json").string()}, 2, "--out"},
        {{"gallery"}, 2, "--out"},
        {{"render", "--kind", "Blank", "--out", out}, 1, "Blank"},
    };
    // Makes the state file exist as a regular file, for the case whose --out names it.
    std::ofstream(dir / "state.json") << "{}";
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& s : c.args) shown += s + " ";
        auto a = run(c.args);
        EXPECT_EQ(a.status, c.status) << shown;
        EXPECT_TRUE(a.out.empty()) << shown;
        ASSERT_FALSE(a.err.empty()) << shown;
        // The message is one line: its only newline is its last character.
        EXPECT_EQ(a.err.find('\n'), a.err.size() - 1) << shown << a.err;
        EXPECT_NE(a.err.find(c.named), std::string::npos) << shown << a.err;
    }
    // None of the failed requests recorded a widget.
    EXPECT_TRUE(installed().empty());
}

TEST_F(WidgetRendererTest, GalleryDrawsEveryFamilyOptionAndAppearanceIntoOneIndex) {
    // The options source lists Pick's choices for the gallery; other kinds get none and are drawn
    // without an intent.
    setIntentOptionsSource([](const std::string& kind) {
        return kind == "Pick" ? std::vector<std::string>{"a", "b"} : std::vector<std::string>{};
    });
    const auto out = dir / "gallery";
    auto a = run({"gallery", "--out", out.string(), "--scale", "1"});
    ASSERT_EQ(a.status, 0) << a.err;
    auto j = nlohmann::json::parse(a.out);
    EXPECT_EQ(j["index"], (out / "index.html").string());
    const std::string html = readFile(out / "index.html");

    // Tile: small and medium; Pick: options a and b; each light and dark. Blank has no view.
    std::set<std::string> drawn;
    int problems = 0;
    for (const auto& p : j["pictures"]) {
        // Blank has no view, so each of its two appearances comes back as a problem instead of a
        // file.
        if (p.contains("problem")) {
            EXPECT_EQ(p["kind"], "Blank");
            ++problems;
            continue;
        }
        const std::string file = p["file"];
        drawn.insert(std::filesystem::path(file).filename().string());
        EXPECT_GT(pngSize(readFile(file)).first, 0) << file;
        // The page refers to each picture by its bare file name.
        EXPECT_NE(html.find("src=\"" + std::filesystem::path(file).filename().string() + "\""), std::string::npos);
        EXPECT_EQ(p["links"][0]["url"], "test://widget/square");
    }
    EXPECT_EQ(problems, 2);
    EXPECT_EQ(drawn, (std::set<std::string>{"tile-widget-small-light.png", "tile-widget-small-dark.png",
                                            "tile-widget-medium-light.png", "tile-widget-medium-dark.png",
                                            "pick-large-a-light.png", "pick-large-a-dark.png",
                                            "pick-large-b-light.png", "pick-large-b-dark.png"}));
    // The small canvas at 1 pixel a point.
    EXPECT_EQ(pngSize(readFile(out / "tile-widget-small-dark.png")), std::make_pair(170, 170));
    // The page names kind, family, configuration and links.
    for (const char* text : {"Tile Widget &middot; medium &middot; static", "Pick &middot; large &middot; intent: a (Choice a)",
                             "test://widget/square at (10, 10) 40 &times; 40", "widget URL: test://widget/tile",
                             "Blank"}) {
        EXPECT_NE(html.find(text), std::string::npos) << text;
    }
    // Each drawn configuration is recorded once: Tile's two families, then Pick's two options.
    EXPECT_EQ(installed(), (std::vector<WidgetInfo>{{"Tile Widget", WidgetFamily::systemSmall, std::nullopt},
                                                   {"Tile Widget", WidgetFamily::systemMedium, std::nullopt},
                                                   {"Pick", WidgetFamily::systemLarge, "a"},
                                                   {"Pick", WidgetFamily::systemLarge, "b"}}));

    // Without an options source the intent widget is drawn unconfigured.
    setIntentOptionsSource(nullptr);
    // Pick with no options gives a name with no intent part.
    j = nlohmann::json::parse(run({"gallery", "--out", (dir / "plain").string(), "--scale", "1"}).out);
    EXPECT_TRUE(std::filesystem::exists(dir / "plain" / "pick-large-light.png"));
}

// The gallery shows the home screen: the timeline's entry whose time has come last, drawn as the
// render verb draws that entry, and not the snapshot.
TEST_F(WidgetRendererTest, GalleryDrawsTheEntryTheHomeScreenShowsNow) {
    auto g = run<DatedBundle>({"gallery", "--out", (dir / "gallery").string(), "--scale", "1"});
    ASSERT_EQ(g.status, 0) << g.err;
    auto pictures = nlohmann::json::parse(g.out)["pictures"];
    // One family times two appearances.
    ASSERT_EQ(pictures.size(), 2u);  // light and dark
    auto r = run<DatedBundle>({"render", "--kind", "Dated", "--scale", "1", "--out", (dir / "render").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    auto entries = nlohmann::json::parse(r.out)["entries"];
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1]["label"], "-1");
    const auto& light = pictures[0];
    EXPECT_EQ(light["appearance"], "light");
    // The light picture matches, byte for byte, render's drawing of the -1 entry, the latest one
    // not after now, and not render's first entry.
    EXPECT_EQ(light["date"], entries[1]["date"]);
    EXPECT_EQ(readFile(light["file"].get<std::string>()), readFile(entries[1]["file"].get<std::string>()));
    EXPECT_NE(readFile(light["file"].get<std::string>()), readFile(entries[0]["file"].get<std::string>()));
}

// Any intent the host accepts draws: a long one makes a file name the file system takes, cut and
// ending in a hash that tells configurations apart; an ordinary one keeps its readable name.
TEST_F(WidgetRendererTest, AnyIntentDrawsUnderAFileNameTheFileSystemTakes) {
    const auto out = dir / "long";
    struct Case {
        std::string intent;
        bool readable;  // the file name holds the intent as it is
    };
    // 199 x's plus one character makes two intents that differ only in their last byte.
    const std::string x199(199, 'x');
    const Case cases[] = {
        {"b", true},
        {std::string(60, 'y'), true},
        {x199 + "1", false},
        {x199 + "2", false},  // differs from the one before only at the end
        {std::string(300, 'z'), false},
        {std::string(20000, 'w'), false},
        {std::string(400, '-') + "a", false},
    };
    std::set<std::string> files;
    for (const auto& c : cases) {
        auto a = run({"render", "--kind", "Pick", "--intent", c.intent, "--format", "tree", "--request", "snapshot",
                      "--out", out.string()});
        ASSERT_EQ(a.status, 0) << c.intent.size() << ": " << a.err;
        const std::string file = nlohmann::json::parse(a.out)["entry"]["file"];
        const std::string name = std::filesystem::path(file).filename().string();
        EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
        // The name is at most the stem limit plus the longest suffix this request adds.
        EXPECT_LE(name.size(), kMaxWidgetFileStemBytes + std::string("-light-snapshot.txt").size()) << name;
        // A readable intent appears right after the pick-large- prefix; a cut one never appears
        // whole.
        EXPECT_EQ(name.find(c.intent), c.readable ? std::string("pick-large-").size() : std::string::npos) << name;
        EXPECT_EQ(name.rfind("pick-large-", 0), 0u) << name;
        files.insert(name);
    }
    // Seven distinct names: the hash keeps apart even the two intents that differ only at the end.
    EXPECT_EQ(files.size(), std::size(cases));

    // The gallery names its files the same way.
    setIntentOptionsSource([&](const std::string& kind) {
        return kind == "Pick" ? std::vector<std::string>{cases[2].intent, cases[3].intent} : std::vector<std::string>{};
    });
    auto g = run({"gallery", "--out", (dir / "gallery").string(), "--scale", "1"});
    ASSERT_EQ(g.status, 0) << g.err;
    std::set<std::string> pickFiles;
    const auto gallery = nlohmann::json::parse(g.out);
    for (const auto& p : gallery["pictures"]) {
        if (p["kind"] != "Pick") continue;
        ASSERT_TRUE(p.contains("file")) << p.dump();
        pickFiles.insert(std::filesystem::path(p["file"].get<std::string>()).filename().string());
    }
    // The two long intents under two appearances give four distinct names.
    EXPECT_EQ(pickFiles.size(), 4u);  // two intents, two appearances
    setIntentOptionsSource(nullptr);
}

// A drawing or the gallery's page never replaces what is not a regular file at its name.
TEST_F(WidgetRendererTest, DrawingsNeverReplaceWhatIsNotARegularFile) {
    struct Target {
        std::vector<std::string> args;  // --out follows
        std::string file;               // the name the request writes
    };
    const Target targets[] = {
        {{"render", "--kind", "Tile Widget", "--format", "tree", "--request", "snapshot"},
         "tile-widget-small-light-snapshot.txt"},
        {{"gallery", "--scale", "1"}, "index.html"},
    };
    int checked = 0;
    for (const auto& target : targets) {
        const auto out = dir / ("out-" + target.file);
        std::filesystem::create_directory(out);
        // Among the special nodes are ones named fifo and folder, which the checks after the inner
        // loop inspect.
        const auto made = testsupport::makeSpecialNodes(out);
        ASSERT_FALSE(made.empty());
        for (const auto& node : made) {
            // The node, moved to the name the request writes.
            std::filesystem::rename(out / node.name, out / target.file);
            auto args = target.args;
            args.insert(args.end(), {"--out", out.string()});
            auto a = run(args);
            // The request fails with status 2 naming --out, and the node at that name keeps its
            // kind.
            EXPECT_EQ(a.status, 2) << target.file << " " << node.name << ": " << a.err;
            EXPECT_EQ(a.err.find('\n'), a.err.size() - 1) << a.err;
            EXPECT_NE(a.err.find("--out"), std::string::npos) << a.err;
            EXPECT_EQ(testsupport::nodeKind(out / target.file), node.kind) << target.file << " " << node.name;
            // Moved back, so the next node can take the name.
            std::filesystem::rename(out / target.file, out / node.name);
            ++checked;
        }
        EXPECT_EQ(testsupport::nodeKind(out / "fifo"), "fifo");
        // Nothing was written into the folder node.
        EXPECT_TRUE(std::filesystem::is_empty(out / "folder"));
    }
    // Ten node checks in all across the two targets.
    EXPECT_EQ(checked, 10);
}

}  // namespace
