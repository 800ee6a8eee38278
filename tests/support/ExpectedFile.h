// Compares a text (a display-list dump, usually) with an expected file under tests/**/expected/.
// With JUSK_REGEN_EXPECTED=1 in the environment (scripts/regen-expected) the file is written
// instead, so that a meant change of layout is one command and a reviewed diff.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace jusk_test {

// `relativePath` is relative to the source tree, e.g. "tests/platform/ui/expected/hstack.txt".
inline void expectMatchesFile(const std::string& actual, const std::string& relativePath) {
  const std::filesystem::path path = std::filesystem::path(JUSK_SOURCE_DIR) / relativePath;
  const char* regen = std::getenv("JUSK_REGEN_EXPECTED");
  if (regen && std::string(regen) == "1") {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << actual;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good()) << "missing expected file " << path << " (run scripts/regen-expected)\nactual:\n" << actual;
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(expected.str(), actual) << "differs from " << path << " (scripts/regen-expected rewrites it)";
}

}  // namespace jusk_test
