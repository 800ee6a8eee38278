// The developer viewer, run as a developer runs it: every example description draws to a PNG of
// the canvas at the scale asked for, in both appearances; bad command lines are refused.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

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
