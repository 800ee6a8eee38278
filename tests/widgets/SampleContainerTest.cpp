// The demo's container (examples/sample-container.json) as the gallery draws it: every widget at
// work, each drawn as the home screen shows it at that moment.
#include "ExtensionHarness.h"

namespace {

using harness::json;

const std::string kScheme = HOST_APP_URL_SCHEME;

class SampleContainerTest : public harness::ExtensionTest {
protected:
    std::filesystem::path sample() {
        return seed(harness::sampleDescription());
    }
};

// The sample's fast started three hours ago: the gallery shows it with its progress, as the first
// entry of the timeline does, while the snapshot (for the widget picker) leaves it at none.
TEST_F(SampleContainerTest, TheGalleryShowsTheRunningFastAsItsFirstTimelineEntry) {
    const auto container = sample();
    auto g = ask(container, {"gallery", "--scale", "1", "--out", (dir_ / "gallery").string()});
    ASSERT_EQ(g.status, 0) << g.err;
    const json pictures = g.body()["pictures"];

    struct Case {
        std::string kind, family;
        std::optional<std::string> intent;
        std::string picture;
    };
    const Case cases[] = {
        {"FastingWidget", "small", std::nullopt, "fastingwidget-small-light.png"},
        {"FastingWidget", "medium", std::nullopt, "fastingwidget-medium-light.png"},
        {"OneCircleWidget", "small", "fasting", "onecirclewidget-small-fasting-light.png"},
        {"FourCirclesWidget", "large", std::nullopt, "fourcircleswidget-large-light.png"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"render", "--kind", c.kind, "--family", c.family, "--scale", "1",
                                         "--out", (dir_ / "render").string()};
        if (c.intent) args.insert(args.end(), {"--intent", *c.intent});
        auto r = ask(container, args);
        ASSERT_EQ(r.status, 0) << c.picture << r.err;
        const json first = r.body()["entries"][0];
        ASSERT_TRUE(first["data"]["fastingData"].is_object()) << c.picture;
        EXPECT_GT(first["data"]["fastingData"]["percent"].get<double>(), 0.15) << c.picture;

        auto snapshotArgs = std::vector<std::string>{"snapshot", "--kind", c.kind, "--family", c.family};
        if (c.intent) snapshotArgs.insert(snapshotArgs.end(), {"--intent", *c.intent});
        auto s = ask(container, snapshotArgs);
        ASSERT_EQ(s.status, 0) << s.err;
        EXPECT_EQ(s.body()["entry"]["data"]["fastingData"]["percent"], 0) << c.picture;

        const json* shown = nullptr;
        for (const auto& p : pictures) {
            if (p.contains("file") && std::filesystem::path(p["file"].get<std::string>()).filename() == c.picture)
                shown = &p;
        }
        ASSERT_NE(shown, nullptr) << c.picture;
        EXPECT_EQ((*shown)["date"], first["date"]) << c.picture;
        EXPECT_EQ(harness::readFile((*shown)["file"].get<std::string>()),
                  harness::readFile(first["file"].get<std::string>()))
            << c.picture;
    }
}

// Every meal of the sample carries the serving the user chose, so the recent list is not emptied:
// each food and recipe once, newest first, each a link that adds it again.
TEST_F(SampleContainerTest, TheFoodWidgetListsRecentFoods) {
    const auto container = sample();
    auto s = ask(container, {"snapshot", "--kind", "Food Widget", "--family", "medium", "--intent", "Recent"});
    ASSERT_EQ(s.status, 0) << s.err;
    const json recent = s.body()["entry"]["data"]["recentFoods"];
    std::vector<std::string> names;
    for (const auto& row : recent) {
        names.push_back(row["name"]);
        EXPECT_EQ(row["addingURL"].get<std::string>().rfind(kScheme + "://widget/recent/add/", 0), 0u) << row;
        EXPECT_FALSE(row["info"].get<std::string>().empty()) << row;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Spinach", "Salmon fillet", "Almonds", "Cheddar", "Avocado",
                                               "spinach omelette", "Heavy cream", "Bacon", "Egg"}));

    auto g = ask(container, {"gallery", "--scale", "1", "--out", (dir_ / "gallery").string()});
    ASSERT_EQ(g.status, 0) << g.err;
    int rows = 0;
    const json pictures = g.body()["pictures"];
    for (const auto& p : pictures) {
        if (p["kind"] != "Food Widget" || p["intent"] != "Recent" || p["appearance"] != "light") continue;
        for (const auto& link : p["links"])
            if (link["url"].get<std::string>().rfind(kScheme + "://widget/recent/add/", 0) == 0) ++rows;
    }
    EXPECT_EQ(rows, 3 + 6);  // the medium widget shows three rows, the large one six
}

}  // namespace
