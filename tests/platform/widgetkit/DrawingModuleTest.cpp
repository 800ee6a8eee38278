#include "platform/widgetkit/DrawingModule.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace widgetkit;

namespace {
const std::filesystem::path kBinary = JUSK_BINARY_DIR;
}

TEST(DrawingModuleTest, LoadsOnlyAModuleBuiltAgainstTheSameInterface) {
    struct Case {
        std::filesystem::path path;
        const char* error;  // nullptr: loads
    } cases[] = {
        {drawingModulePath(), nullptr},
        {kBinary / "modules" / "mismatched" / "librender.so", "was built against another interface (0000000000000000"},
        {kBinary / "modules" / "no-such" / "librender.so", "cannot load the drawing module"},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto* functions = loadDrawingModule(c.path, error);
        if (!c.error) {
            ASSERT_NE(functions, nullptr) << error;
            EXPECT_TRUE(functions->writePNG && functions->writeSVG && functions->threadMeasurer);
            EXPECT_TRUE(error.empty());
        } else {
            EXPECT_EQ(functions, nullptr) << c.path;
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        }
    }
}
