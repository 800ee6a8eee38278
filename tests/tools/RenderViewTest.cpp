// The developer viewer, run as a developer runs it: every example description draws to a PNG of
// the canvas at the scale asked for, in both appearances; bad command lines are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

#include "tests/support/SpecialFiles.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

const fs::path kTool = fs::path(JUSK_BINARY_DIR) / "render-view";
const fs::path kExamples = fs::path(JUSK_SOURCE_DIR) / "tools" / "render-view" / "examples";

int runTool(const std::string& args) {
    std::string command = kTool.string() + " " + args + " 2>/dev/null";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Outcome {
    int status;
    std::string err;
};

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The tool's own lines of standard error (a sanitizer build adds its report after them).
int complaintLines(const std::string& err) {
    int lines = 0;
    for (size_t at = 0; at < err.size(); at = err.find('\n', at) + 1) {
        lines += err.compare(at, 13, "render-view: ") == 0;
        if (err.find('\n', at) == std::string::npos) break;
    }
    return lines;
}

// Runs the tool with its standard error kept in `dir`.
Outcome runToolKeepingErrors(const std::string& args, const testsupport::TempDir& dir) {
    const fs::path err = dir / "stderr.txt";
    std::string command = kTool.string() + " " + args + " 2>" + err.string();
    int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readAll(err)};
}

// Width and height from a PNG's header.
std::array<uint32_t, 2> pngSize(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    unsigned char h[24] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!in || std::memcmp(h, sig, 8) != 0) return {0, 0};
    auto be = [&](int o) { return uint32_t(h[o]) << 24 | uint32_t(h[o + 1]) << 16 | uint32_t(h[o + 2]) << 8 | h[o + 3]; };
    return {be(16), be(20)};
}

}  // namespace

TEST(RenderView, DrawsEveryExampleInBothAppearances) {
    testsupport::TempDir out;
    int drawn = 0;
    for (const auto& entry : fs::directory_iterator(kExamples)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        std::string text((std::istreambuf_iterator<char>(in)), {});
        // The canvas is the description's "size".
        int w = 0, h = 0;
        ASSERT_EQ(std::sscanf(text.c_str() + text.find("\"size\""), "\"size\": [%d, %d]", &w, &h), 2);
        for (const char* appearance : {"light", "dark"}) {
            fs::path png = out / (entry.path().stem().string() + "-" + appearance + ".png");
            ASSERT_EQ(runTool(entry.path().string() + " --appearance " + appearance + " --out " + png.string()), 0)
                << entry.path();
            auto size = pngSize(png);
            EXPECT_EQ(size[0], uint32_t(w * 3)) << png;
            EXPECT_EQ(size[1], uint32_t(h * 3)) << png;
            ++drawn;
        }
    }
    EXPECT_GE(drawn, 2);
}

TEST(RenderView, RefusesBadCommandLines) {
    testsupport::TempDir dir;
    std::ofstream(dir / "bad-view.json") << R"({"size": [100, 100], "view": {"triangle": {}}})";
    std::ofstream(dir / "not-json.json") << "{";
    const std::string example = (kExamples / "lines.json").string();
    const std::string cases[] = {
        "",                                                           // no description
        example,                                                      // no --out
        example + " --out x.png --scale zero",
        example + " --out x.png --scale 1e9",                         // past the extension's cap
        example + " --out x.png --scale 16.5",
        example + " --out x.png --scale inf",
        example + " --out x.png --scale nan",
        example + " --out x.png --appearance sepia",
        example + " --out x.png --format gif",
        example + " --out x.png --frobnicate",
        (dir / "bad-view.json").string() + " --out x.png",
        (dir / "not-json.json").string() + " --out x.png",
        (dir / "missing.json").string() + " --out x.png",
        example + " --out x.png --out y.png",
        example + " --out " + dir.path().string(),                   // a folder, not a file
        example + " --out /proc/x.png",                               // takes no new file, even from root
        example + " --out /proc/x.svg --format svg",
        example + " --out /proc/x.txt --format tree",
    };
    for (const auto& args : cases) EXPECT_EQ(runTool(args), 2) << args;
}

// Run as root, a rename over /dev/null would replace the device. Made here in a folder of the
// test's own: whatever is not a regular file stays as it is, in every format, with one line.
TEST(RenderView, NeverReplacesATargetThatIsNotARegularFile) {
    testsupport::TempDir dir;
    const auto nodes = testsupport::makeSpecialNodes(dir.path());
    ASSERT_FALSE(nodes.empty());
    const std::string example = (kExamples / "lines.json").string();
    for (const auto& node : nodes) {
        for (const char* format : {"png", "svg", "tree"}) {
            const std::string args = example + " --format " + format + " --out " + (dir / node.name).string();
            const Outcome outcome = runToolKeepingErrors(args, dir);
            EXPECT_EQ(outcome.status, 2) << args;
            EXPECT_EQ(complaintLines(outcome.err), 1) << outcome.err;
            EXPECT_NE(outcome.err.find(node.name), std::string::npos) << outcome.err;
            EXPECT_EQ(testsupport::nodeKind(dir / node.name), node.kind) << args;
        }
    }
    EXPECT_EQ(testsupport::nodeKind(dir / "fifo"), "fifo");
    EXPECT_TRUE(fs::is_empty(dir / "folder"));
}

// Descriptions made to hurt: each is one line on standard error and exit status 2, soon.
TEST(RenderView, RefusesHostileDescriptionsWithOneLine) {
    testsupport::TempDir dir;
    auto nested = [](int depth, const std::string& open, const std::string& close) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += open;
        text += R"({"small": ["a", "b"]})";
        for (int i = 0; i < depth; ++i) text += close;
        return R"({"size": [100, 100], "view": )" + text + "}";
    };
    auto big = [](const std::string& member) {
        return R"({"size": [100, 100], "view": {"big": {"title": "Fat", )" + member + "}}}";
    };
    struct Case {
        std::string name;
        std::string description;
    };
    const Case cases[] = {
        {"frames-5000-deep", nested(5000, R"({"frame": {"child": )", "}}")},
        {"stacks-5000-deep", nested(5000, R"({"vstack": {"children": [)", "]}}")},
        {"frames-100-deep", nested(100, R"({"frame": {"child": )", "}}")},
        {"percents-huge", big(R"("percents": 1e300)")},
        {"percents-very-negative", big(R"("percents": -1e300)")},
        {"percents-text", big(R"("percents": "60")")},
        {"size-huge", R"({"size": [1e9, 1e9], "view": {"small": ["a", "b"]}})"},
        {"size-negative", R"({"size": [-10, 100], "view": {"small": ["a", "b"]}})"},
        {"now-huge", R"({"now": 1e300, "view": {"small": ["a", "b"]}})"},
        {"timer-huge", R"({"view": {"line": {"pct": 0.5, "timer": -1e300}}})"},
        {"line-width-huge", R"({"view": {"line": {"pct": 0.5, "lineWidth": 1e308}}})"},
        {"pct-huge", R"({"view": {"line": {"pct": 1e300}}})"},
        {"spacing-huge", R"({"view": {"hstack": {"spacing": 1e300, "children": []}}})"},
        {"frame-huge", R"({"view": {"frame": {"width": 1e300, "child": {"small": ["a", "b"]}}}})"},
        {"segment-huge", R"({"view": {"ring": {"segments": [[0, 1e300]]}}})"},
        {"opacity-overflows", R"({"view": {"line": {"pct": 0.5, "progress": "Water@1e999"}}})"},
        {"opacity-not-a-number", R"({"view": {"line": {"pct": 0.5, "progress": "Water@nan"}}})"},
        {"not-utf8", "{\"view\": {\"small\": [\"\xff\", \"b\"]}}"},
    };
    for (const auto& c : cases) {
        const fs::path file = dir / (c.name + ".json");
        std::ofstream(file, std::ios::binary) << c.description;
        const Outcome outcome = runToolKeepingErrors(file.string() + " --out " + (dir / "x.png").string(), dir);
        EXPECT_EQ(outcome.status, 2) << c.name << ": " << outcome.err;
        EXPECT_EQ(complaintLines(outcome.err), 1) << c.name << ": " << outcome.err;
        EXPECT_LT(outcome.err.find('\n'), 400u) << c.name << ": " << outcome.err;
    }
    EXPECT_FALSE(fs::exists(dir / "x.png"));
}

// A text no widget line can show is cut to what one can, as the layout cuts every text: a title of
// 100 KB draws what its first line's worth draws, at the cost of that.
TEST(RenderView, ALongTextDrawsWhatOneLineOfAWidgetCanShow) {
    testsupport::TempDir dir;
    auto describe = [](const std::string& title) {
        return R"({"size": [150, 150], "view": {"big": {"title": ")" + title + R"(", "percents": 60}}})";
    };
    struct Case {
        std::string name;
        std::string unit;       // repeated to 100 KB
        size_t charactersInUnit;  // so that the kept start is 512 characters of it
    } cases[] = {{"letters", "x", 1}, {"words", "word ", 5}, {"accented", "e\u0301", 1}, {"eights", "12345678", 8}};
    for (const auto& c : cases) {
        std::string whole;
        while (whole.size() < 100000) whole += c.unit;
        std::string kept;
        for (size_t characters = 0; characters < 512; characters += c.charactersInUnit) kept += c.unit;
        if (c.charactersInUnit > 1) kept.resize(512);  // ASCII units: a byte is a character
        std::ofstream(dir / "whole.json") << describe(whole);
        std::ofstream(dir / "kept.json") << describe(kept);
        ASSERT_EQ(runTool((dir / "whole.json").string() + " --format tree --out " + (dir / "whole.txt").string()), 0)
            << c.name;
        ASSERT_EQ(runTool((dir / "kept.json").string() + " --format tree --out " + (dir / "kept.txt").string()), 0)
            << c.name;
        const std::string drawn = readAll(dir / "whole.txt");
        EXPECT_FALSE(drawn.empty()) << c.name;
        EXPECT_EQ(drawn, readAll(dir / "kept.txt")) << c.name;
    }
}

// The extension's largest scale draws; a canvas is drawn at the pixels it asks for.
TEST(RenderView, DrawsAtTheLargestScaleTheExtensionTakes) {
    testsupport::TempDir dir;
    std::ofstream(dir / "tiny.json") << R"({"size": [10, 12], "view": {"small": ["a", "b"]}})";
    ASSERT_EQ(runTool((dir / "tiny.json").string() + " --scale 16 --out " + (dir / "tiny.png").string()), 0);
    EXPECT_EQ(pngSize(dir / "tiny.png"), (std::array<uint32_t, 2>{160, 192}));
}
