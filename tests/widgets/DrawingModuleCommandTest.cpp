// The widget extension with a bundle whose drawing module is missing or from another build: the
// drawing verbs stop with one clear line and a failure status; the verbs that only compute data
// never need the module and still answer.
#include "tests/widgets/ExtensionHarness.h"

namespace {

class DrawingModuleCommandTest : public harness::ExtensionTest {
protected:
    // A copy of the extension's bundle (hard links, so the copy is cheap) with `module` as its
    // drawing module, or none.
    std::filesystem::path bundleWith(const std::optional<std::filesystem::path>& module) {
        const auto original = extension().parent_path();
        const auto copy = std::filesystem::path(JUSK_BINARY_DIR) / "test-bundles" /
                          (std::to_string(::getpid()) + "-" + std::to_string(++bundles_)) / original.filename();
        std::filesystem::remove_all(copy);
        std::filesystem::create_directories(copy.parent_path());
        std::filesystem::copy(original, copy,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::create_hard_links);
        std::filesystem::remove_all(copy / "Frameworks");
        if (module) {
            std::filesystem::create_directories(copy / "Frameworks");
            std::filesystem::copy_file(*module, copy / "Frameworks" / "librender.so");
        }
        made_.push_back(copy.parent_path());
        return copy / extension().filename();
    }
    void TearDown() override {
        for (const auto& dir : made_) std::filesystem::remove_all(dir);
        ExtensionTest::TearDown();
    }
    int bundles_ = 0;
    std::vector<std::filesystem::path> made_;
};

TEST_F(DrawingModuleCommandTest, AMissingOrMismatchedModuleIsOneLineAndAFailure) {
    const auto container = seed(harness::baseDescription());
    const std::filesystem::path mismatched =
        std::filesystem::path(JUSK_BINARY_DIR) / "modules" / "mismatched" / "librender.so";
    struct Case {
        std::optional<std::filesystem::path> module;
        const char* says;
    } cases[] = {
        {std::nullopt, "cannot load the drawing module"},
        {mismatched, "was built against another interface"},
    };
    for (const auto& c : cases) {
        const auto program = bundleWith(c.module);
        const auto drawn = runProgram(program, {"render", "--kind", "WaterWidget", "--family", "small", "--container",
                                                container.string(), "--now", harness::kNow, "--tz", "UTC",
                                                "--format", "svg", "--out", (dir_ / "out").string()});
        EXPECT_NE(drawn.status, 0) << drawn.out;
        EXPECT_NE(drawn.err.find(c.says), std::string::npos) << drawn.err;
        EXPECT_EQ(std::count(drawn.err.begin(), drawn.err.end(), '\n'), 1) << drawn.err;

        const auto data = runProgram(program, {"timeline", "--kind", "WaterWidget", "--family", "small", "--container",
                                               container.string(), "--now", harness::kNow, "--tz", "UTC"});
        EXPECT_EQ(data.status, 0) << data.err;
    }
}

}  // namespace
