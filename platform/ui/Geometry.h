// Geometry of the view layer: points, sizes, rectangles, edge insets, alignments and the size
// proposal that a parent makes to a child during layout.
//
// All lengths are points (the widget host's unit); y grows downwards, as on the device screen.
// Plain values, safe to copy and use from any thread.
#pragma once

#include <cstdint>
#include <optional>

namespace ui {

using CGFloat = double;

struct CGPoint {
  CGFloat x = 0;
  CGFloat y = 0;
  bool operator==(const CGPoint&) const = default;
};

struct CGSize {
  CGFloat width = 0;
  CGFloat height = 0;
  bool operator==(const CGSize&) const = default;
};

struct CGRect {
  CGPoint origin;
  CGSize size;
  CGFloat minX() const { return origin.x; }
  CGFloat minY() const { return origin.y; }
  CGFloat maxX() const { return origin.x + size.width; }
  CGFloat maxY() const { return origin.y + size.height; }
  CGFloat midX() const { return origin.x + size.width / 2; }
  CGFloat midY() const { return origin.y + size.height / 2; }
  bool operator==(const CGRect&) const = default;
};

// What a parent offers a child: each dimension is either a length, "unbounded" (infinity) or
// absent, which asks for the child's ideal length.
struct ProposedViewSize {
  std::optional<CGFloat> width;
  std::optional<CGFloat> height;
  static ProposedViewSize unspecified() { return {}; }
  static ProposedViewSize zero() { return {0.0, 0.0}; }
  static ProposedViewSize infinity();
  bool operator==(const ProposedViewSize&) const = default;
};

// Edges, as a set for padding.
struct Edge {
  enum Set : std::uint8_t {
    top = 1,
    leading = 2,
    bottom = 4,
    trailing = 8,
    horizontal = leading | trailing,
    vertical = top | bottom,
    all = top | leading | bottom | trailing,
  };
};
inline Edge::Set operator|(Edge::Set a, Edge::Set b) {
  return static_cast<Edge::Set>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}

struct EdgeInsets {
  CGFloat top = 0;
  CGFloat leading = 0;
  CGFloat bottom = 0;
  CGFloat trailing = 0;
  bool operator==(const EdgeInsets&) const = default;
};

enum class HorizontalAlignment { leading, center, trailing };
enum class VerticalAlignment { top, center, bottom, firstTextBaseline, lastTextBaseline };

struct Alignment {
  HorizontalAlignment horizontal = HorizontalAlignment::center;
  VerticalAlignment vertical = VerticalAlignment::center;
  bool operator==(const Alignment&) const = default;

  static const Alignment topLeading, top, topTrailing, leading, center, trailing, bottomLeading,
      bottom, bottomTrailing;
};

inline constexpr Alignment Alignment::topLeading{HorizontalAlignment::leading, VerticalAlignment::top};
inline constexpr Alignment Alignment::top{HorizontalAlignment::center, VerticalAlignment::top};
inline constexpr Alignment Alignment::topTrailing{HorizontalAlignment::trailing, VerticalAlignment::top};
inline constexpr Alignment Alignment::leading{HorizontalAlignment::leading, VerticalAlignment::center};
inline constexpr Alignment Alignment::center{HorizontalAlignment::center, VerticalAlignment::center};
inline constexpr Alignment Alignment::trailing{HorizontalAlignment::trailing, VerticalAlignment::center};
inline constexpr Alignment Alignment::bottomLeading{HorizontalAlignment::leading, VerticalAlignment::bottom};
inline constexpr Alignment Alignment::bottom{HorizontalAlignment::center, VerticalAlignment::bottom};
inline constexpr Alignment Alignment::bottomTrailing{HorizontalAlignment::trailing, VerticalAlignment::bottom};

// Alignment of the lines of a multi-line text within the text's own frame.
enum class TextAlignment { leading, center, trailing };

}  // namespace ui
