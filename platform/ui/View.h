// Declarative view values and their modifiers.
//
// A `View` is an immutable value tree built with a fluent API that follows the platform's
// declarative framework closely:
//
//   VStack(HorizontalAlignment::center, 3, {
//       Text(title).font(Font::custom("SFUIDisplay-Regular", h * 0.16)).foregroundColor(Color("LightText")),
//       (Text(value).font(bold) + Text(" left").font(regular)).multilineTextAlignment(TextAlignment::center),
//       Spacer(5),
//   })
//   .frame(FlexFrame{.minWidth = 0, .maxWidth = w, .minHeight = 0, .maxHeight = h, .alignment = Alignment::top})
//   .padding(Edge::top, h * 0.2)
//
//   GeometryReader([](GeometryProxy g) -> View { ... g.size.width ... })
//   Shape(Path) or Shape([](CGRect r) { Path p; p.addArc(...); return p; }).fill(color) / .stroke(color, style)
//   Image("ios14_widget_play").renderingMode(Image::TemplateRenderingMode::template_).foregroundColor(c)
//   Link(url, label), view.widgetURL(url), view.containerBackground(color)
//   EnvironmentReader([](const EnvironmentValues& env) -> View { ... env.widgetFamily ... })
//   ForEach(items, [](const Item& item) -> View { ... })
//
// Layout (see Layout.h) follows the platform's proposal rule: the parent proposes a size, the
// child chooses its size, the parent places it. In short:
// - stacks offer space to their least flexible children first and share the rest among the
//   flexible ones; spacers are served last, with what the others leave; the default spacing
//   is 8; an empty `View()` takes no place in a stack;
// - `Spacer(minLength)` (default 8) grows along its stack's axis and has no height across it;
// - `Color`, shapes, `GeometryReader` and resizable images take the whole proposal (10 points
//   when a dimension is left open); a geometry reader places its content at its top-leading
//   corner, each view of a `Group` on its own;
// - text wraps to the proposed width, keeps to its line limit (and to the proposed height) and
//   ends a cut text with "…", after shrinking as far as its minimum scale factor lets it; a
//   non-resizable image keeps its own size;
// - `frame(width, height, alignment)` fixes the given dimensions; a `FlexFrame` clamps the
//   proposal to its bounds; `padding` insets (negative values grow the child);
// - `background` and `overlay` are proposed the size of the view they decorate.
//
// Values are cheap to copy (shared immutable nodes) and may be built on any thread.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSDate.h"
#include "platform/ui/Color.h"
#include "platform/ui/DisplayList.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Path.h"

namespace foundation {
class NSBundle;
}

namespace ui {

class ViewNode;
class UIImage;

struct FlexFrame {
  std::optional<CGFloat> minWidth = std::nullopt;
  std::optional<CGFloat> idealWidth = std::nullopt;
  std::optional<CGFloat> maxWidth = std::nullopt;
  std::optional<CGFloat> minHeight = std::nullopt;
  std::optional<CGFloat> idealHeight = std::nullopt;
  std::optional<CGFloat> maxHeight = std::nullopt;
  Alignment alignment = Alignment::center;
};

enum class ContainerBackgroundPlacement { widget };

class View {
 public:
  View();  // the empty view: no size, draws nothing, skipped by stacks
  View(const Color& color);  // a colour fills the space it is offered
  explicit View(std::shared_ptr<const ViewNode> node);

  View frame(std::optional<CGFloat> width, std::optional<CGFloat> height,
             Alignment alignment = Alignment::center) const;
  View frame(const FlexFrame& flex) const;
  View padding(CGFloat length) const;
  View padding(Edge::Set edges, CGFloat length) const;
  View padding(EdgeInsets insets) const;
  View background(const View& background, Alignment alignment = Alignment::center) const;
  View overlay(const View& overlay, Alignment alignment = Alignment::center) const;
  View fixedSize(bool horizontal = true, bool vertical = true) const;

  View font(const Font& font) const;
  View foregroundColor(const Color& color) const;
  View multilineTextAlignment(TextAlignment alignment) const;
  View lineLimit(std::optional<int> lines) const;
  // Lets a text that would be cut short (by its line limit or the height it is given) shrink, to
  // at most this share of its font size (0 < factor <= 1), before it is cut.
  View minimumScaleFactor(double factor) const;
  View environment(std::function<void(EnvironmentValues&)> change) const;

  View widgetURL(std::string url) const;
  View containerBackground(const View& background,
                           ContainerBackgroundPlacement placement = ContainerBackgroundPlacement::widget) const;

  const std::shared_ptr<const ViewNode>& node() const { return node_; }
  bool isEmpty() const;

 protected:
  std::shared_ptr<const ViewNode> node_;
};

// A text made of runs, each with its own font and colour when set (others take the
// environment's). `+` joins texts into one.
class Text : public View {
 public:
  enum class DateStyle { timer };
  struct Run {
    std::string string;
    std::optional<foundation::NSDate> timerDate;  // a live timer of this moment
    std::optional<Font> font;
    std::optional<Color> color;
    bool operator==(const Run&) const = default;
  };

  // What a text can ever show. No line of a widget holds more than maxGraphemesPerLine
  // characters (the widest family at the smallest font would need glyphs under a twentieth of
  // their size), and no text runs to more than maxLines lines. A text is cut to that before it is
  // laid out, so that the cost of laying it out follows its place, not its length.
  static constexpr size_t maxGraphemesPerLine = 512;
  static constexpr int maxLines = 40;

  Text(std::string string);  // shown verbatim
  Text(const char* string);
  // A live timer: counts down to a future `date`, up from a past one; drawn as it reads at the
  // environment's date ("H:MM:SS" from an hour up, "M:SS" below).
  Text(const foundation::NSDate& date, DateStyle style);

  // Set on every run that has none yet, as the platform does for joined texts.
  Text font(const Font& font) const;
  Text foregroundColor(const Color& color) const;

  const std::vector<Run>& runs() const { return runs_; }

  friend Text operator+(const Text& a, const Text& b);

 private:
  explicit Text(std::vector<Run> runs);
  void rebuild();
  std::vector<Run> runs_;
};

// The text a live timer shows `seconds` away from its date.
std::string timerText(double seconds);

// An image of the asset catalogue, drawn at its own size unless made resizable.
class Image : public View {
 public:
  enum class TemplateRenderingMode { original, template_ };

  // The image named `name` in the bundle at `bundlePath` (empty: the main bundle).
  explicit Image(std::string name, std::string bundlePath = {});
  Image(std::string name, const foundation::NSBundle& bundle);
  // The platform image, drawn as it is (no template rendering unless asked).
  explicit Image(const UIImage& uiImage);

  Image renderingMode(TemplateRenderingMode mode) const;
  Image resizable() const;

  const std::string& name() const { return name_; }

 private:
  void rebuild();
  std::string name_;
  std::string bundlePath_;
  std::string file_;  // set for images made from a platform image
  std::vector<ScaledImageFile> scaledFiles_;
  CGSize size_;
  std::optional<TemplateRenderingMode> mode_;
  bool resizable_ = false;
};

// A shape: an outline computed from the rectangle the shape is laid out in (its origin is the
// shape's top-left corner), filled or stroked.
class Shape {
 public:
  explicit Shape(std::function<Path(CGRect)> pathInRect);
  explicit Shape(Path path);  // a fixed outline in the shape's own coordinates

  Path path(CGRect rect) const { return pathInRect_(rect); }
  View fill(const Color& color) const;
  View stroke(const Color& color, const StrokeStyle& style) const;
  View stroke(const Color& color, CGFloat lineWidth = 1) const;

 private:
  std::function<Path(CGRect)> pathInRect_;
};

Shape Rectangle();
Shape Capsule();
Shape RoundedRectangle(CGFloat cornerRadius);
Shape Ellipse();  // the circle inscribed in the rectangle

struct GeometryProxy {
  CGSize size;
};

View HStack(std::vector<View> children);
View HStack(VerticalAlignment alignment, std::vector<View> children);
View HStack(VerticalAlignment alignment, std::optional<CGFloat> spacing, std::vector<View> children);
View VStack(std::vector<View> children);
View VStack(HorizontalAlignment alignment, std::vector<View> children);
View VStack(HorizontalAlignment alignment, std::optional<CGFloat> spacing, std::vector<View> children);
View ZStack(std::vector<View> children);
View ZStack(Alignment alignment, std::vector<View> children);
// Views side by side in whatever contains them (a stack lays them out as its own children).
View Group(std::vector<View> children);
View Spacer(std::optional<CGFloat> minLength = std::nullopt);
View EmptyView();
View GeometryReader(std::function<View(const GeometryProxy&)> content);
View EnvironmentReader(std::function<View(const EnvironmentValues&)> content);
View Link(std::string destination, const View& label);

template <class Collection, class Builder>
View ForEach(const Collection& items, Builder&& build) {
  std::vector<View> views;
  for (const auto& item : items) views.push_back(build(item));
  return Group(std::move(views));
}

}  // namespace ui
