#include "platform/ui/SystemColors.h"

#include <string_view>

namespace ui {

namespace {

struct SystemColorEntry {
  const char* name;
  // Light and dark: red, green and blue from 0 to 255, alpha a fraction.
  double light[4];
  double dark[4];
};

// The platform's standard system colours as the platform publishes them for its phones (the
// releases that the widgets run on), in both appearances, without the high-contrast variants.
constexpr SystemColorEntry kSystemColors[] = {
    // Labels and links.
    {"label", {0, 0, 0, 1}, {255, 255, 255, 1}},
    {"secondaryLabel", {60, 60, 67, 0.6}, {235, 235, 245, 0.6}},
    {"tertiaryLabel", {60, 60, 67, 0.3}, {235, 235, 245, 0.3}},
    {"quaternaryLabel", {60, 60, 67, 0.18}, {235, 235, 245, 0.18}},
    {"placeholderText", {60, 60, 67, 0.3}, {235, 235, 245, 0.3}},
    {"link", {0, 122, 255, 1}, {9, 132, 255, 1}},
    // Separators.
    {"separator", {60, 60, 67, 0.29}, {84, 84, 88, 0.6}},
    {"opaqueSeparator", {198, 198, 200, 1}, {56, 56, 58, 1}},
    // Fills.
    {"systemFill", {120, 120, 128, 0.2}, {120, 120, 128, 0.36}},
    {"secondarySystemFill", {120, 120, 128, 0.16}, {120, 120, 128, 0.32}},
    {"tertiarySystemFill", {118, 118, 128, 0.12}, {118, 118, 128, 0.24}},
    {"quaternarySystemFill", {116, 116, 128, 0.08}, {118, 118, 128, 0.18}},
    // Backgrounds, plain and grouped.
    {"systemBackground", {255, 255, 255, 1}, {0, 0, 0, 1}},
    {"secondarySystemBackground", {242, 242, 247, 1}, {28, 28, 30, 1}},
    {"tertiarySystemBackground", {255, 255, 255, 1}, {44, 44, 46, 1}},
    {"systemGroupedBackground", {242, 242, 247, 1}, {0, 0, 0, 1}},
    {"secondarySystemGroupedBackground", {255, 255, 255, 1}, {28, 28, 30, 1}},
    {"tertiarySystemGroupedBackground", {242, 242, 247, 1}, {44, 44, 46, 1}},
    // The plain system colours.
    {"systemRed", {255, 59, 48, 1}, {255, 69, 58, 1}},
    {"systemOrange", {255, 149, 0, 1}, {255, 159, 10, 1}},
    {"systemYellow", {255, 204, 0, 1}, {255, 214, 10, 1}},
    {"systemGreen", {52, 199, 89, 1}, {48, 209, 88, 1}},
    {"systemMint", {0, 199, 190, 1}, {99, 230, 226, 1}},
    {"systemTeal", {48, 176, 199, 1}, {64, 200, 224, 1}},
    {"systemCyan", {50, 173, 230, 1}, {100, 210, 255, 1}},
    {"systemBlue", {0, 122, 255, 1}, {10, 132, 255, 1}},
    {"systemIndigo", {88, 86, 214, 1}, {94, 92, 230, 1}},
    {"systemPurple", {175, 82, 222, 1}, {191, 90, 242, 1}},
    {"systemPink", {255, 45, 85, 1}, {255, 55, 95, 1}},
    {"systemBrown", {162, 132, 94, 1}, {172, 142, 104, 1}},
    {"systemGray", {142, 142, 147, 1}, {142, 142, 147, 1}},
    {"systemGray2", {174, 174, 178, 1}, {99, 99, 102, 1}},
    {"systemGray3", {199, 199, 204, 1}, {72, 72, 74, 1}},
    {"systemGray4", {209, 209, 214, 1}, {58, 58, 60, 1}},
    {"systemGray5", {229, 229, 234, 1}, {44, 44, 46, 1}},
    {"systemGray6", {242, 242, 247, 1}, {28, 28, 30, 1}},
    // Fixed colours that a colour set can name too.
    {"black", {0, 0, 0, 1}, {0, 0, 0, 1}},
    {"white", {255, 255, 255, 1}, {255, 255, 255, 1}},
    {"clear", {0, 0, 0, 0}, {0, 0, 0, 0}},
    {"darkText", {0, 0, 0, 1}, {0, 0, 0, 1}},
    {"lightText", {255, 255, 255, 0.6}, {255, 255, 255, 0.6}},
};

RGBA fromBytes(const double (&c)[4]) { return {c[0] / 255.0, c[1] / 255.0, c[2] / 255.0, c[3]}; }

}  // namespace

std::optional<std::pair<RGBA, RGBA>> systemColor(const std::string& reference) {
  std::string name = reference;
  // Colour sets name them as the platform's class properties do ("systemRedColor").
  constexpr std::string_view kEnding = "Color";
  if (name.size() > kEnding.size() && name.ends_with(kEnding)) name.resize(name.size() - kEnding.size());
  for (const auto& entry : kSystemColors) {
    if (name == entry.name) return std::pair{fromBytes(entry.light), fromBytes(entry.dark)};
  }
  return std::nullopt;
}

}  // namespace ui
