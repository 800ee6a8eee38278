#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "platform/foundation/NSBundle.h"
#include "platform/ui/AssetCatalog.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/ViewNode.h"

namespace ui {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr CGFloat kDefaultSpacing = 8;
constexpr CGFloat kDefaultSpacerLength = 8;
constexpr CGFloat kUnspecifiedLength = 10;

double keyLength(std::optional<CGFloat> v) { return v ? *v : -1.0; }

CGSize fillProposal(ProposedViewSize p) {
  return {p.width.value_or(kUnspecifiedLength), p.height.value_or(kUnspecifiedLength)};
}

RGBA resolvedForeground(const EnvironmentValues& env, const std::optional<Color>& own, bool& ok) {
  const Color& c = own ? *own : env.foregroundColor ? *env.foregroundColor : Color::primary;
  auto rgba = c.resolve(env.colorScheme);
  ok = rgba.has_value();
  return rgba.value_or(RGBA{});
}

// Children of a stack, with groups opened and empty views left out.
std::vector<View> flatten(const std::vector<View>& children) {
  std::vector<View> out;
  for (const auto& child : children) {
    if (!child.node() || child.node()->isEmpty()) continue;
    if (auto group = child.node()->groupChildren()) {
      auto inner = flatten(*group);
      out.insert(out.end(), inner.begin(), inner.end());
    } else {
      out.push_back(child);
    }
  }
  return out;
}

// ---------------------------------------------------------------------------------------------

class EmptyNode final : public ViewNode {
 public:
  void place(CGRect, ProposedViewSize, const EnvironmentValues&, LayoutContext&, Axis) const override {}
  bool isEmpty() const override { return true; }

 protected:
  CGSize measure(ProposedViewSize, const EnvironmentValues&, LayoutContext&, Axis) const override {
    return {};
  }
};

class GroupNode final : public ViewNode {
 public:
  explicit GroupNode(std::vector<View> children) : children_(flatten(children)) {}
  const std::vector<View>* groupChildren() const override { return &children_; }
  bool isEmpty() const override { return children_.empty(); }

  void place(CGRect frame, ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx,
             Axis axis) const override {
    for (const auto& child : children_) {
      CGSize s = child.node()->sizeThatFits(p, env, ctx, axis);
      CGPoint o = alignedOffset(frame.size, s, Alignment::center);
      child.node()->place({{frame.origin.x + o.x, frame.origin.y + o.y}, s}, p, env, ctx, axis);
    }
  }

 protected:
  CGSize measure(ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx, Axis axis) const override {
    CGSize size;
    for (const auto& child : children_) {
      CGSize s = child.node()->sizeThatFits(p, env, ctx, axis);
      size.width = std::max(size.width, s.width);
      size.height = std::max(size.height, s.height);
    }
    return size;
  }

 private:
  std::vector<View> children_;
};

class ColorNode final : public ViewNode {
 public:
  explicit ColorNode(Color color) : color_(std::move(color)) {}
  void place(CGRect frame, ProposedViewSize, const EnvironmentValues& env, LayoutContext& ctx, Axis) const override {
    auto rgba = color_.resolve(env.colorScheme);
    if (!rgba || !ctx.out) return;
    Path p;
    p.addRect(frame);
    ctx.out->commands.push_back(FillPathCommand{p, *rgba});
  }

 protected:
  CGSize measure(ProposedViewSize p, const EnvironmentValues&, LayoutContext&, Axis) const override {
    return fillProposal(p);
  }

 private:
  Color color_;
};

class ShapeNode final : public ViewNode {
 public:
  ShapeNode(std::function<Path(CGRect)> path, Color color, std::optional<StrokeStyle> stroke)
      : path_(std::move(path)), color_(std::move(color)), stroke_(stroke) {}
  void place(CGRect frame, ProposedViewSize, const EnvironmentValues& env, LayoutContext& ctx, Axis) const override {
    if (!ctx.out) return;
    auto rgba = color_.resolve(env.colorScheme);
    if (!rgba) return;
    Path p = path_(CGRect{{0, 0}, frame.size});
    if (p.isEmpty()) return;
    p = p.offsetBy(frame.origin.x, frame.origin.y);
    if (stroke_) {
      ctx.out->commands.push_back(StrokePathCommand{p, *rgba, *stroke_});
    } else {
      ctx.out->commands.push_back(FillPathCommand{p, *rgba});
    }
  }

 protected:
  CGSize measure(ProposedViewSize p, const EnvironmentValues&, LayoutContext&, Axis) const override {
    return fillProposal(p);
  }

 private:
  std::function<Path(CGRect)> path_;
  Color color_;
  std::optional<StrokeStyle> stroke_;
};

class SpacerNode final : public ViewNode {
 public:
  explicit SpacerNode(std::optional<CGFloat> minLength) : min_(minLength.value_or(kDefaultSpacerLength)) {}
  void place(CGRect, ProposedViewSize, const EnvironmentValues&, LayoutContext&, Axis) const override {}
  std::optional<CGFloat> spacerMinLength() const override { return min_; }

 protected:
  CGSize measure(ProposedViewSize p, const EnvironmentValues&, LayoutContext&, Axis axis) const override {
    switch (axis) {
      case Axis::horizontal: return {std::max(min_, p.width.value_or(min_)), 0};
      case Axis::vertical: return {0, std::max(min_, p.height.value_or(min_))};
      case Axis::none: break;
    }
    return {p.width.value_or(0), p.height.value_or(0)};
  }

 private:
  CGFloat min_;
};

// ---------------------------------------------------------------------------------------------
// Text

std::string runString(const Text::Run& run, const EnvironmentValues& env) {
  if (run.timerDate) return timerText(run.timerDate->timeIntervalSinceDate(env.date));
  return run.string;
}

class TextNode final : public ViewNode {
 public:
  explicit TextNode(std::vector<Text::Run> runs) : runs_(std::move(runs)) {}

  void place(CGRect frame, ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx, Axis) const override {
    if (!ctx.out) return;
    TextLayout layout = fit(p, env, ctx);
    for (const auto& line : layout.lines) {
      CGFloat dx = 0;
      switch (env.multilineTextAlignment) {
        case TextAlignment::leading: break;
        case TextAlignment::center: dx = (frame.size.width - line.width) / 2; break;
        case TextAlignment::trailing: dx = frame.size.width - line.width; break;
      }
      for (const auto& piece : line.pieces) {
        if (piece.run >= runs_.size() || piece.text.empty()) continue;
        const auto& run = runs_[piece.run];
        bool ok = false;
        RGBA color = resolvedForeground(env, run.color, ok);
        if (!ok) continue;
        ctx.out->commands.push_back(DrawTextCommand{
            {frame.origin.x + dx + piece.x, frame.origin.y + line.baseline},
            piece.text, run.font.value_or(env.font), color, piece.width});
      }
    }
  }

  std::optional<CGFloat> baseline(CGSize, ProposedViewSize p, bool first, const EnvironmentValues& env,
                                  LayoutContext& ctx) const override {
    TextLayout layout = fit(p, env, ctx);
    if (layout.lines.empty()) return std::nullopt;
    return first ? layout.lines.front().baseline : layout.lines.back().baseline;
  }

 protected:
  CGSize measure(ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx, Axis) const override {
    return fit(p, env, ctx).size;
  }

 private:
  std::vector<TextStyleRun> styledRuns(const EnvironmentValues& env) const {
    std::vector<TextStyleRun> styled;
    for (const auto& run : runs_) styled.push_back({runString(run, env), run.font.value_or(env.font)});
    return styled;
  }

  static int linesFitting(const TextLayout& layout, CGFloat height) {
    int fit = 0;
    for (const auto& line : layout.lines) {
      if (line.top + line.height > height + 0.01) break;
      ++fit;
    }
    return std::max(1, fit);
  }

  // The lines for a proposal: wrapped to the proposed width, and as many as the proposed height
  // holds. Drawing repeats the measurement with the same proposal rather than wrapping again at
  // the width the text chose: a font engine may count the blank at the end of a broken line
  // against the width, so a second wrap at the narrower chosen width can break a line earlier
  // and cut the text short.
  TextLayout fit(ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx) const {
    auto styled = styledRuns(env);
    std::optional<CGFloat> width;
    if (p.width && std::isfinite(*p.width)) width = std::max(0.0, *p.width);
    TextLayout layout = ctx.measurer.layout(styled, width, env.lineLimit);
    if (p.height && std::isfinite(*p.height) && layout.lines.size() > 1 && layout.size.height > *p.height + 0.01) {
      layout = ctx.measurer.layout(styled, width, linesFitting(layout, *p.height));
    }
    return layout;
  }

  std::vector<Text::Run> runs_;
};

// ---------------------------------------------------------------------------------------------
// Images

class ImageNode final : public ViewNode {
 public:
  ImageNode(std::string name, std::string bundle, std::string file, std::vector<ScaledImageFile> scaledFiles,
            std::optional<CGSize> fileSize, std::optional<Image::TemplateRenderingMode> mode, bool resizable)
      : name_(std::move(name)), bundle_(std::move(bundle)), file_(std::move(file)),
        scaledFiles_(std::move(scaledFiles)), fileSize_(fileSize), mode_(mode), resizable_(resizable) {}

  void place(CGRect frame, ProposedViewSize, const EnvironmentValues& env, LayoutContext& ctx, Axis) const override {
    if (!ctx.out) return;
    auto resolved = resolve(env, true);
    if (!resolved) return;
    DrawImageCommand cmd{frame, name_, resolved->file, std::nullopt, resolved->scaledFiles};
    if (resolved->isTemplate) {
      bool ok = false;
      RGBA tint = resolvedForeground(env, std::nullopt, ok);
      if (!ok) return;
      cmd.tint = tint;
    }
    ctx.out->commands.push_back(cmd);
  }

 protected:
  CGSize measure(ProposedViewSize p, const EnvironmentValues& env, LayoutContext&, Axis) const override {
    auto resolved = resolve(env, false);
    if (!resolved) return {};
    if (!resizable_) return resolved->size;
    return {p.width && std::isfinite(*p.width) ? *p.width : resolved->size.width,
            p.height && std::isfinite(*p.height) ? *p.height : resolved->size.height};
  }

 private:
  struct Resolved {
    std::string file;
    std::vector<ScaledImageFile> scaledFiles;
    CGSize size;
    bool isTemplate;
  };
  std::optional<Resolved> resolve(const EnvironmentValues& env, bool log) const {
    if (!file_.empty()) {
      return Resolved{file_, scaledFiles_, fileSize_.value_or(CGSize{}), mode_ == Image::TemplateRenderingMode::template_};
    }
    const auto& catalog = AssetCatalog::forBundle(bundle_);
    auto image = log ? catalog.imageLogged(name_) : catalog.image(name_);
    if (!image) return std::nullopt;
    bool isTemplate = mode_ ? *mode_ == Image::TemplateRenderingMode::template_ : image->templateRendering;
    if (env.colorScheme == ColorScheme::dark && !image->darkFile.empty()) {
      return Resolved{image->darkFile, image->darkScaledFiles, image->size, isTemplate};
    }
    return Resolved{image->file, image->scaledFiles, image->size, isTemplate};
  }

  std::string name_, bundle_, file_;
  std::vector<ScaledImageFile> scaledFiles_;
  std::optional<CGSize> fileSize_;
  std::optional<Image::TemplateRenderingMode> mode_;
  bool resizable_;
};

// ---------------------------------------------------------------------------------------------
// Stacks

class StackNode final : public ViewNode {
 public:
  // For a horizontal stack `vertical` is the cross alignment, for a vertical one `horizontal`.
  StackNode(Axis axis, HorizontalAlignment h, VerticalAlignment v, std::optional<CGFloat> spacing,
            std::vector<View> children)
      : axis_(axis), h_(h), v_(v), spacing_(spacing.value_or(kDefaultSpacing)), children_(flatten(children)) {}

  bool isEmpty() const override { return false; }

  void place(CGRect frame, ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx, Axis) const override {
    auto [sizes, childProposals] = distribute(p, env, ctx);
    auto cross = crossOffsets(sizes, childProposals, env, ctx, frame.size);
    CGFloat pos = 0;
    for (size_t i = 0; i < children_.size(); ++i) {
      CGPoint origin = axis_ == Axis::horizontal
                           ? CGPoint{frame.origin.x + pos, frame.origin.y + cross.offsets[i]}
                           : CGPoint{frame.origin.x + cross.offsets[i], frame.origin.y + pos};
      children_[i].node()->place({origin, sizes[i]}, childProposals[i], env, ctx, axis_);
      pos += main(sizes[i]) + spacing_;
    }
  }

  std::optional<CGFloat> baseline(CGSize size, ProposedViewSize p, bool first, const EnvironmentValues& env,
                                  LayoutContext& ctx) const override {
    if (children_.empty()) return std::nullopt;
    auto [sizes, childProposals] = distribute(p, env, ctx);
    auto cross = crossOffsets(sizes, childProposals, env, ctx, size);
    if (axis_ == Axis::vertical) {
      size_t i = first ? 0 : children_.size() - 1;
      CGFloat pos = 0;
      for (size_t j = 0; j < i; ++j) pos += sizes[j].height + spacing_;
      auto b = children_[i].node()->baseline(sizes[i], childProposals[i], first, env, ctx);
      return pos + b.value_or(sizes[i].height);
    }
    for (size_t i = 0; i < children_.size(); ++i) {
      if (auto b = children_[i].node()->baseline(sizes[i], childProposals[i], first, env, ctx)) {
        return cross.offsets[i] + *b;
      }
    }
    return std::nullopt;
  }

 protected:
  CGSize measure(ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx, Axis) const override {
    if (children_.empty()) return {};
    auto [sizes, childProposals] = distribute(p, env, ctx);
    CGFloat total = spacing_ * (children_.size() - 1);
    for (const auto& s : sizes) total += main(s);
    auto cross = crossOffsets(sizes, childProposals, env, ctx, std::nullopt);
    return axis_ == Axis::horizontal ? CGSize{total, cross.extent} : CGSize{cross.extent, total};
  }

 private:
  CGFloat main(CGSize s) const { return axis_ == Axis::horizontal ? s.width : s.height; }
  CGFloat crossOf(CGSize s) const { return axis_ == Axis::horizontal ? s.height : s.width; }
  ProposedViewSize make(std::optional<CGFloat> mainLen, std::optional<CGFloat> crossLen) const {
    return axis_ == Axis::horizontal ? ProposedViewSize{mainLen, crossLen} : ProposedViewSize{crossLen, mainLen};
  }
  std::optional<CGFloat> mainOf(ProposedViewSize p) const { return axis_ == Axis::horizontal ? p.width : p.height; }
  std::optional<CGFloat> crossOf(ProposedViewSize p) const { return axis_ == Axis::horizontal ? p.height : p.width; }

  // What each child chose, and the proposal it chose it for; a child is placed with that same
  // proposal, so that it lays itself out exactly as it was measured.
  struct Distribution {
    std::vector<CGSize> sizes;
    std::vector<ProposedViewSize> proposals;
  };

  // The least flexible children are offered their share first; what they leave goes to the rest.
  Distribution distribute(ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx) const {
    const size_t n = children_.size();
    std::vector<CGSize> sizes(n);
    std::vector<ProposedViewSize> offers(n, make(std::nullopt, crossOf(p)));
    auto crossLen = crossOf(p);
    if (!mainOf(p)) {
      for (size_t i = 0; i < n; ++i) sizes[i] = children_[i].node()->sizeThatFits(offers[i], env, ctx, axis_);
      return {sizes, offers};
    }
    std::vector<double> flexibility(n);
    for (size_t i = 0; i < n; ++i) {
      double lo = main(children_[i].node()->sizeThatFits(make(0.0, crossLen), env, ctx, axis_));
      double hi = main(children_[i].node()->sizeThatFits(make(kInf, crossLen), env, ctx, axis_));
      flexibility[i] = hi - lo;
    }
    // Spacers come last: the other children share the space less the spacers' minimum lengths,
    // least flexible first, and the spacers share what is left. So a text or a ring beside a
    // spacer takes the room it needs rather than an equal part of the row.
    std::vector<std::optional<CGFloat>> spacerMin(n);
    double reserved = 0;
    size_t spacers = 0;
    for (size_t i = 0; i < n; ++i) {
      spacerMin[i] = children_[i].node()->spacerMinLength();
      if (spacerMin[i]) {
        reserved += *spacerMin[i];
        ++spacers;
      }
    }
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      if (spacerMin[a].has_value() != spacerMin[b].has_value()) return !spacerMin[a].has_value();
      return flexibility[a] < flexibility[b];
    });
    double remaining = *mainOf(p) - spacing_ * (n - 1) - reserved;
    size_t left = n - spacers;
    bool spacersReached = false;
    for (size_t i : order) {
      if (spacerMin[i] && !spacersReached) {
        spacersReached = true;
        remaining += reserved;
        left = spacers;
      }
      double offer = std::isinf(remaining) ? remaining : std::max(0.0, remaining / left);
      offers[i] = make(offer, crossLen);
      sizes[i] = children_[i].node()->sizeThatFits(offers[i], env, ctx, axis_);
      if (!std::isinf(remaining)) remaining -= main(sizes[i]);
      --left;
    }
    return {sizes, offers};
  }

  struct Cross {
    std::vector<CGFloat> offsets;
    CGFloat extent = 0;
  };
  Cross crossOffsets(const std::vector<CGSize>& sizes, const std::vector<ProposedViewSize>& childProposals,
                     const EnvironmentValues& env, LayoutContext& ctx, std::optional<CGSize> frame) const {
    Cross c;
    c.offsets.resize(sizes.size());
    const bool baselineAligned = axis_ == Axis::horizontal &&
                                 (v_ == VerticalAlignment::firstTextBaseline || v_ == VerticalAlignment::lastTextBaseline);
    if (baselineAligned) {
      const bool first = v_ == VerticalAlignment::firstTextBaseline;
      std::vector<CGFloat> base(sizes.size());
      CGFloat above = 0, below = 0;
      for (size_t i = 0; i < sizes.size(); ++i) {
        base[i] = children_[i].node()->baseline(sizes[i], childProposals[i], first, env, ctx).value_or(sizes[i].height);
        above = std::max(above, base[i]);
        below = std::max(below, sizes[i].height - base[i]);
      }
      for (size_t i = 0; i < sizes.size(); ++i) c.offsets[i] = above - base[i];
      c.extent = above + below;
      return c;
    }
    for (const auto& s : sizes) c.extent = std::max(c.extent, crossOf(s));
    const CGFloat extent = frame ? crossOf(*frame) : c.extent;
    for (size_t i = 0; i < sizes.size(); ++i) {
      CGFloat free = extent - crossOf(sizes[i]);
      double factor = 0.5;
      if (axis_ == Axis::horizontal) {
        if (v_ == VerticalAlignment::top) factor = 0;
        if (v_ == VerticalAlignment::bottom) factor = 1;
      } else {
        if (h_ == HorizontalAlignment::leading) factor = 0;
        if (h_ == HorizontalAlignment::trailing) factor = 1;
      }
      c.offsets[i] = free * factor;
    }
    return c;
  }

  Axis axis_;
  HorizontalAlignment h_;
  VerticalAlignment v_;
  CGFloat spacing_;
  std::vector<View> children_;
};

class ZStackNode final : public ViewNode {
 public:
  ZStackNode(Alignment alignment, std::vector<View> children)
      : alignment_(alignment), children_(flatten(children)) {}

  void place(CGRect frame, ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx, Axis) const override {
    for (const auto& child : children_) {
      CGSize s = child.node()->sizeThatFits(p, env, ctx);
      CGPoint o = alignedOffset(frame.size, s, alignment_);
      child.node()->place({{frame.origin.x + o.x, frame.origin.y + o.y}, s}, p, env, ctx, Axis::none);
    }
  }

  std::optional<CGFloat> baseline(CGSize size, ProposedViewSize p, bool first, const EnvironmentValues& env,
                                  LayoutContext& ctx) const override {
    for (const auto& child : children_) {
      CGSize s = child.node()->sizeThatFits(p, env, ctx);
      if (auto b = child.node()->baseline(s, p, first, env, ctx)) return alignedOffset(size, s, alignment_).y + *b;
    }
    return std::nullopt;
  }

 protected:
  CGSize measure(ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx, Axis) const override {
    CGSize size;
    for (const auto& child : children_) {
      CGSize s = child.node()->sizeThatFits(p, env, ctx);
      size.width = std::max(size.width, s.width);
      size.height = std::max(size.height, s.height);
    }
    return size;
  }

 private:
  Alignment alignment_;
  std::vector<View> children_;
};

// ---------------------------------------------------------------------------------------------
// Modifiers

class ModifierNode : public ViewNode {
 public:
  explicit ModifierNode(View child) : child_(std::move(child)) {}

 protected:
  View child_;
};

class FrameNode final : public ModifierNode {
 public:
  FrameNode(View child, std::optional<CGFloat> w, std::optional<CGFloat> h, Alignment a)
      : ModifierNode(std::move(child)), w_(w), h_(h), alignment_(a) {}

  void place(CGRect frame, ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx, Axis) const override {
    auto cp = childProposal(p);
    CGSize s = child_.node()->sizeThatFits(cp, env, ctx);
    CGPoint o = alignedOffset(frame.size, s, alignment_);
    child_.node()->place({{frame.origin.x + o.x, frame.origin.y + o.y}, s}, cp, env, ctx, Axis::none);
  }

  std::optional<CGFloat> baseline(CGSize size, ProposedViewSize p, bool first, const EnvironmentValues& env,
                                  LayoutContext& ctx) const override {
    auto cp = childProposal(p);
    CGSize s = child_.node()->sizeThatFits(cp, env, ctx);
    auto b = child_.node()->baseline(s, cp, first, env, ctx);
    if (!b) return std::nullopt;
    return alignedOffset(size, s, alignment_).y + *b;
  }

 protected:
  CGSize measure(ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx, Axis) const override {
    if (w_ && h_) return {*w_, *h_};
    CGSize s = child_.node()->sizeThatFits(childProposal(p), env, ctx);
    return {w_.value_or(s.width), h_.value_or(s.height)};
  }

 private:
  ProposedViewSize childProposal(ProposedViewSize p) const {
    return {w_ ? w_ : p.width, h_ ? h_ : p.height};
  }
  std::optional<CGFloat> w_, h_;
  Alignment alignment_;
};

class FlexFrameNode final : public ModifierNode {
 public:
  FlexFrameNode(View child, FlexFrame f) : ModifierNode(std::move(child)), f_(f) {}

  void place(CGRect frame, ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx, Axis) const override {
    auto cp = childProposal(p);
    CGSize s = child_.node()->sizeThatFits(cp, env, ctx);
    CGPoint o = alignedOffset(frame.size, s, f_.alignment);
    child_.node()->place({{frame.origin.x + o.x, frame.origin.y + o.y}, s}, cp, env, ctx, Axis::none);
  }

  std::optional<CGFloat> baseline(CGSize size, ProposedViewSize p, bool first, const EnvironmentValues& env,
                                  LayoutContext& ctx) const override {
    auto cp = childProposal(p);
    CGSize s = child_.node()->sizeThatFits(cp, env, ctx);
    auto b = child_.node()->baseline(s, cp, first, env, ctx);
    if (!b) return std::nullopt;
    return alignedOffset(size, s, f_.alignment).y + *b;
  }

 protected:
  CGSize measure(ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx, Axis) const override {
    auto cp = childProposal(p);
    CGSize s = child_.node()->sizeThatFits(cp, env, ctx);
    return {resolve(s.width, cp.width, f_.minWidth, f_.maxWidth),
            resolve(s.height, cp.height, f_.minHeight, f_.maxHeight)};
  }

 private:
  static std::optional<CGFloat> clampProposal(std::optional<CGFloat> p, std::optional<CGFloat> ideal,
                                              std::optional<CGFloat> lo, std::optional<CGFloat> hi) {
    if (!p) p = ideal;
    if (!p) return std::nullopt;
    CGFloat v = *p;
    if (lo && *lo > v) v = *lo;
    if (hi && *hi < v) v = *hi;
    return v;
  }
  // The frame's length: the child's, pulled towards the proposal within the given bounds.
  static CGFloat resolve(CGFloat child, std::optional<CGFloat> proposed, std::optional<CGFloat> lo,
                         std::optional<CGFloat> hi) {
    CGFloat v = child;
    if (lo) v = std::max(*lo, proposed ? std::min(v, *proposed) : v);
    if (hi) v = std::min(*hi, proposed ? std::max(v, *proposed) : v);
    return v;
  }
  ProposedViewSize childProposal(ProposedViewSize p) const {
    return {clampProposal(p.width, f_.idealWidth, f_.minWidth, f_.maxWidth),
            clampProposal(p.height, f_.idealHeight, f_.minHeight, f_.maxHeight)};
  }
  FlexFrame f_;
};

class PaddingNode final : public ModifierNode {
 public:
  PaddingNode(View child, EdgeInsets insets) : ModifierNode(std::move(child)), e_(insets) {}

  void place(CGRect frame, ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx, Axis) const override {
    auto cp = childProposal(p);
    CGSize s = child_.node()->sizeThatFits(cp, env, ctx);
    child_.node()->place({{frame.origin.x + e_.leading, frame.origin.y + e_.top}, s}, cp, env, ctx, Axis::none);
  }

  std::optional<CGFloat> baseline(CGSize, ProposedViewSize p, bool first, const EnvironmentValues& env,
                                  LayoutContext& ctx) const override {
    auto cp = childProposal(p);
    CGSize s = child_.node()->sizeThatFits(cp, env, ctx);
    auto b = child_.node()->baseline(s, cp, first, env, ctx);
    if (!b) return std::nullopt;
    return e_.top + *b;
  }

 protected:
  CGSize measure(ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx, Axis) const override {
    CGSize s = child_.node()->sizeThatFits(childProposal(p), env, ctx);
    return {std::max(0.0, s.width + e_.leading + e_.trailing), std::max(0.0, s.height + e_.top + e_.bottom)};
  }

 private:
  ProposedViewSize childProposal(ProposedViewSize p) const {
    auto inset = [](std::optional<CGFloat> v, CGFloat by) -> std::optional<CGFloat> {
      if (!v) return std::nullopt;
      return std::max(0.0, *v - by);
    };
    return {inset(p.width, e_.leading + e_.trailing), inset(p.height, e_.top + e_.bottom)};
  }
  EdgeInsets e_;
};

class DecorationNode final : public ModifierNode {
 public:
  DecorationNode(View child, View decoration, Alignment a, bool over)
      : ModifierNode(std::move(child)), decoration_(std::move(decoration)), alignment_(a), over_(over) {}

  void place(CGRect frame, ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx, Axis axis) const override {
    if (!over_) placeDecoration(frame, env, ctx);
    child_.node()->place(frame, p, env, ctx, axis);
    if (over_) placeDecoration(frame, env, ctx);
  }

  std::optional<CGFloat> baseline(CGSize size, ProposedViewSize p, bool first, const EnvironmentValues& env,
                                  LayoutContext& ctx) const override {
    return child_.node()->baseline(size, p, first, env, ctx);
  }

 protected:
  CGSize measure(ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx, Axis axis) const override {
    return child_.node()->sizeThatFits(p, env, ctx, axis);
  }

 private:
  void placeDecoration(CGRect frame, const EnvironmentValues& env, LayoutContext& ctx) const {
    ProposedViewSize dp{frame.size.width, frame.size.height};
    CGSize s = decoration_.node()->sizeThatFits(dp, env, ctx);
    CGPoint o = alignedOffset(frame.size, s, alignment_);
    decoration_.node()->place({{frame.origin.x + o.x, frame.origin.y + o.y}, s}, dp, env, ctx, Axis::none);
  }
  View decoration_;
  Alignment alignment_;
  bool over_;
};

class FixedSizeNode final : public ModifierNode {
 public:
  FixedSizeNode(View child, bool h, bool v) : ModifierNode(std::move(child)), h_(h), v_(v) {}

  void place(CGRect frame, ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx, Axis) const override {
    child_.node()->place(frame, childProposal(p), env, ctx, Axis::none);
  }
  std::optional<CGFloat> baseline(CGSize size, ProposedViewSize p, bool first, const EnvironmentValues& env,
                                  LayoutContext& ctx) const override {
    return child_.node()->baseline(size, childProposal(p), first, env, ctx);
  }

 protected:
  CGSize measure(ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx, Axis) const override {
    return child_.node()->sizeThatFits(childProposal(p), env, ctx);
  }

 private:
  ProposedViewSize childProposal(ProposedViewSize p) const {
    return {h_ ? std::nullopt : p.width, v_ ? std::nullopt : p.height};
  }
  bool h_, v_;
};

// Passes layout through untouched; subclasses change the environment or record something.
class TransparentNode : public ModifierNode {
 public:
  using ModifierNode::ModifierNode;

  void place(CGRect frame, ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx, Axis axis) const override {
    EnvironmentValues e = env;
    adjust(e);
    record(frame, ctx);
    child_.node()->place(frame, p, e, ctx, axis);
  }
  std::optional<CGFloat> baseline(CGSize size, ProposedViewSize p, bool first, const EnvironmentValues& env,
                                  LayoutContext& ctx) const override {
    EnvironmentValues e = env;
    adjust(e);
    return child_.node()->baseline(size, p, first, e, ctx);
  }
  bool isEmpty() const override { return child_.node()->isEmpty(); }
  std::optional<CGFloat> spacerMinLength() const override { return child_.node()->spacerMinLength(); }

 protected:
  virtual void adjust(EnvironmentValues&) const {}
  virtual void record(CGRect, LayoutContext&) const {}
  CGSize measure(ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx, Axis axis) const override {
    EnvironmentValues e = env;
    adjust(e);
    return child_.node()->sizeThatFits(p, e, ctx, axis);
  }
};

class EnvironmentNode final : public TransparentNode {
 public:
  EnvironmentNode(View child, std::function<void(EnvironmentValues&)> change)
      : TransparentNode(std::move(child)), change_(std::move(change)) {}

 protected:
  void adjust(EnvironmentValues& env) const override { change_(env); }

 private:
  std::function<void(EnvironmentValues&)> change_;
};

class LinkNode final : public TransparentNode {
 public:
  LinkNode(View label, std::string url) : TransparentNode(std::move(label)), url_(std::move(url)) {}

  void place(CGRect frame, ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx, Axis axis) const override {
    if (!ctx.out) return TransparentNode::place(frame, p, env, ctx, axis);
    const size_t index = ctx.out->links.size();
    const size_t first = ctx.out->commands.size();
    ctx.out->links.push_back({frame, url_, first, first});
    child_.node()->place(frame, p, env, ctx, axis);
    ctx.out->links[index].endCommand = ctx.out->commands.size();
  }

 private:
  std::string url_;
};

class WidgetURLNode final : public TransparentNode {
 public:
  WidgetURLNode(View child, std::string url) : TransparentNode(std::move(child)), url_(std::move(url)) {}

 protected:
  void record(CGRect, LayoutContext& ctx) const override {
    if (ctx.out && !ctx.out->widgetURL) ctx.out->widgetURL = url_;
  }

 private:
  std::string url_;
};

class ContainerBackgroundNode final : public TransparentNode {
 public:
  ContainerBackgroundNode(View child, View background)
      : TransparentNode(std::move(child)), background_(std::move(background)) {}

 protected:
  void record(CGRect, LayoutContext& ctx) const override {
    if (!ctx.containerBackground) ctx.containerBackground = background_;
  }

 private:
  View background_;
};

class GeometryReaderNode final : public ViewNode {
 public:
  explicit GeometryReaderNode(std::function<View(const GeometryProxy&)> content) : content_(std::move(content)) {}

  void place(CGRect frame, ProposedViewSize, const EnvironmentValues& env, LayoutContext& ctx, Axis) const override {
    View content = content_(GeometryProxy{frame.size});
    ctx.keepAlive.push_back(content);
    if (!content.node() || content.node()->isEmpty()) return;
    ProposedViewSize p{frame.size.width, frame.size.height};
    std::vector<View> pieces;
    if (auto group = content.node()->groupChildren()) pieces = *group;
    else pieces.push_back(content);
    for (const auto& piece : pieces) {
      CGSize s = piece.node()->sizeThatFits(p, env, ctx);
      piece.node()->place({frame.origin, s}, p, env, ctx, Axis::none);
    }
  }

 protected:
  CGSize measure(ProposedViewSize p, const EnvironmentValues&, LayoutContext&, Axis) const override {
    return fillProposal(p);
  }

 private:
  std::function<View(const GeometryProxy&)> content_;
};

class EnvironmentReaderNode final : public ViewNode {
 public:
  explicit EnvironmentReaderNode(std::function<View(const EnvironmentValues&)> content) : content_(std::move(content)) {}

  void place(CGRect frame, ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx, Axis axis) const override {
    built(env, ctx).node()->place(frame, p, env, ctx, axis);
  }
  std::optional<CGFloat> baseline(CGSize size, ProposedViewSize p, bool first, const EnvironmentValues& env,
                                  LayoutContext& ctx) const override {
    return built(env, ctx).node()->baseline(size, p, first, env, ctx);
  }

 protected:
  CGSize measure(ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx, Axis axis) const override {
    return built(env, ctx).node()->sizeThatFits(p, env, ctx, axis);
  }

 private:
  const View& built(const EnvironmentValues& env, LayoutContext& ctx) const {
    auto it = ctx.builtForEnvironment.find(this);
    if (it == ctx.builtForEnvironment.end()) {
      View v = content_(env);
      if (!v.node()) v = View();
      it = ctx.builtForEnvironment.emplace(this, v).first;
    }
    return it->second;
  }
  std::function<View(const EnvironmentValues&)> content_;
};

std::shared_ptr<const ViewNode> emptyNode() {
  static const auto node = std::make_shared<const EmptyNode>();
  return node;
}

}  // namespace

// -----------------------------------------------------------------------------------------------

CGSize ViewNode::sizeThatFits(ProposedViewSize p, const EnvironmentValues& env, LayoutContext& ctx, Axis axis) const {
  LayoutContext::Key key{this, keyLength(p.width), keyLength(p.height), static_cast<int>(axis), env.font.name,
                         env.font.size, env.lineLimit.value_or(-1)};
  auto it = ctx.sizes.find(key);
  if (it != ctx.sizes.end()) return it->second;
  CGSize s = measure(p, env, ctx, axis);
  ctx.sizes.emplace(key, s);
  return s;
}

CGPoint alignedOffset(CGSize container, CGSize size, Alignment a) {
  CGPoint o;
  switch (a.horizontal) {
    case HorizontalAlignment::leading: o.x = 0; break;
    case HorizontalAlignment::center: o.x = (container.width - size.width) / 2; break;
    case HorizontalAlignment::trailing: o.x = container.width - size.width; break;
  }
  switch (a.vertical) {
    case VerticalAlignment::center: o.y = (container.height - size.height) / 2; break;
    case VerticalAlignment::bottom: o.y = container.height - size.height; break;
    default: o.y = 0; break;
  }
  return o;
}

std::string timerText(double seconds) {
  long long total = static_cast<long long>(std::floor(std::abs(seconds)));
  long long h = total / 3600, m = (total % 3600) / 60, s = total % 60;
  char buf[48];
  if (h > 0) {
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", h, m, s);
  } else {
    std::snprintf(buf, sizeof buf, "%lld:%02lld", m, s);
  }
  return buf;
}

View::View() : node_(emptyNode()) {}
View::View(const Color& color) : node_(std::make_shared<const ColorNode>(color)) {}
View::View(std::shared_ptr<const ViewNode> node) : node_(node ? std::move(node) : emptyNode()) {}

bool View::isEmpty() const { return node_->isEmpty(); }

View View::frame(std::optional<CGFloat> width, std::optional<CGFloat> height, Alignment alignment) const {
  return View(std::make_shared<const FrameNode>(*this, width, height, alignment));
}
View View::frame(const FlexFrame& flex) const { return View(std::make_shared<const FlexFrameNode>(*this, flex)); }
View View::padding(CGFloat length) const { return padding(Edge::all, length); }
View View::padding(Edge::Set edges, CGFloat length) const {
  EdgeInsets e;
  if (edges & Edge::top) e.top = length;
  if (edges & Edge::leading) e.leading = length;
  if (edges & Edge::bottom) e.bottom = length;
  if (edges & Edge::trailing) e.trailing = length;
  return padding(e);
}
View View::padding(EdgeInsets insets) const { return View(std::make_shared<const PaddingNode>(*this, insets)); }
View View::background(const View& background, Alignment alignment) const {
  return View(std::make_shared<const DecorationNode>(*this, background, alignment, false));
}
View View::overlay(const View& overlay, Alignment alignment) const {
  return View(std::make_shared<const DecorationNode>(*this, overlay, alignment, true));
}
View View::fixedSize(bool horizontal, bool vertical) const {
  return View(std::make_shared<const FixedSizeNode>(*this, horizontal, vertical));
}
View View::environment(std::function<void(EnvironmentValues&)> change) const {
  return View(std::make_shared<const EnvironmentNode>(*this, std::move(change)));
}
View View::font(const Font& font) const {
  return environment([font](EnvironmentValues& e) { e.font = font; });
}
View View::foregroundColor(const Color& color) const {
  return environment([color](EnvironmentValues& e) { e.foregroundColor = color; });
}
View View::multilineTextAlignment(TextAlignment alignment) const {
  return environment([alignment](EnvironmentValues& e) { e.multilineTextAlignment = alignment; });
}
View View::lineLimit(std::optional<int> lines) const {
  return environment([lines](EnvironmentValues& e) { e.lineLimit = lines; });
}
View View::widgetURL(std::string url) const {
  return View(std::make_shared<const WidgetURLNode>(*this, std::move(url)));
}
View View::containerBackground(const View& background, ContainerBackgroundPlacement) const {
  return View(std::make_shared<const ContainerBackgroundNode>(*this, background));
}

// Text -------------------------------------------------------------------------------------------

Text::Text(std::string string) : runs_{Run{std::move(string), std::nullopt, std::nullopt, std::nullopt}} { rebuild(); }
Text::Text(const char* string) : Text(std::string(string)) {}
Text::Text(const foundation::NSDate& date, DateStyle) : runs_{Run{{}, date, std::nullopt, std::nullopt}} { rebuild(); }
Text::Text(std::vector<Run> runs) : runs_(std::move(runs)) { rebuild(); }

void Text::rebuild() { node_ = std::make_shared<const TextNode>(runs_); }

Text Text::font(const Font& font) const {
  auto runs = runs_;
  for (auto& r : runs)
    if (!r.font) r.font = font;
  return Text(std::move(runs));
}

Text Text::foregroundColor(const Color& color) const {
  auto runs = runs_;
  for (auto& r : runs)
    if (!r.color) r.color = color;
  return Text(std::move(runs));
}

Text operator+(const Text& a, const Text& b) {
  auto runs = a.runs_;
  runs.insert(runs.end(), b.runs_.begin(), b.runs_.end());
  return Text(std::move(runs));
}

// Image ------------------------------------------------------------------------------------------

Image::Image(std::string name, std::string bundlePath) : name_(std::move(name)), bundlePath_(std::move(bundlePath)) {
  rebuild();
}

Image::Image(std::string name, const foundation::NSBundle& bundle)
    : Image(std::move(name), bundle.bundlePath().string()) {}

Image::Image(const UIImage& uiImage)
    : name_(uiImage.name()), file_(uiImage.file()), scaledFiles_(uiImage.scaledFiles()) {
  size_ = uiImage.size();
  mode_ = TemplateRenderingMode::original;
  rebuild();
}

Image Image::renderingMode(TemplateRenderingMode mode) const {
  Image i = *this;
  i.mode_ = mode;
  i.rebuild();
  return i;
}

Image Image::resizable() const {
  Image i = *this;
  i.resizable_ = true;
  i.rebuild();
  return i;
}

void Image::rebuild() {
  node_ = std::make_shared<const ImageNode>(name_, bundlePath_, file_, scaledFiles_,
                                            file_.empty() ? std::nullopt : std::optional<CGSize>(size_), mode_, resizable_);
}

// Shapes -----------------------------------------------------------------------------------------

Shape::Shape(std::function<Path(CGRect)> pathInRect) : pathInRect_(std::move(pathInRect)) {}
Shape::Shape(Path path) : pathInRect_([path](CGRect) { return path; }) {}

View Shape::fill(const Color& color) const { return View(std::make_shared<const ShapeNode>(pathInRect_, color, std::nullopt)); }
View Shape::stroke(const Color& color, const StrokeStyle& style) const {
  return View(std::make_shared<const ShapeNode>(pathInRect_, color, style));
}
View Shape::stroke(const Color& color, CGFloat lineWidth) const { return stroke(color, StrokeStyle{lineWidth}); }

Shape Rectangle() {
  return Shape([](CGRect r) {
    Path p;
    p.addRect(r);
    return p;
  });
}
Shape RoundedRectangle(CGFloat cornerRadius) {
  return Shape([cornerRadius](CGRect r) {
    Path p;
    p.addRoundedRect(r, cornerRadius);
    return p;
  });
}
Shape Capsule() {
  return Shape([](CGRect r) {
    Path p;
    p.addRoundedRect(r, std::min(r.size.width, r.size.height) / 2);
    return p;
  });
}
Shape Ellipse() {
  return Shape([](CGRect r) {
    Path p;
    p.addEllipse(r);
    return p;
  });
}

// Containers -------------------------------------------------------------------------------------

View HStack(std::vector<View> children) { return HStack(VerticalAlignment::center, std::nullopt, std::move(children)); }
View HStack(VerticalAlignment alignment, std::vector<View> children) {
  return HStack(alignment, std::nullopt, std::move(children));
}
View HStack(VerticalAlignment alignment, std::optional<CGFloat> spacing, std::vector<View> children) {
  return View(std::make_shared<const StackNode>(Axis::horizontal, HorizontalAlignment::center, alignment, spacing,
                                                std::move(children)));
}
View VStack(std::vector<View> children) { return VStack(HorizontalAlignment::center, std::nullopt, std::move(children)); }
View VStack(HorizontalAlignment alignment, std::vector<View> children) {
  return VStack(alignment, std::nullopt, std::move(children));
}
View VStack(HorizontalAlignment alignment, std::optional<CGFloat> spacing, std::vector<View> children) {
  return View(std::make_shared<const StackNode>(Axis::vertical, alignment, VerticalAlignment::center, spacing,
                                                std::move(children)));
}
View ZStack(std::vector<View> children) { return ZStack(Alignment::center, std::move(children)); }
View ZStack(Alignment alignment, std::vector<View> children) {
  return View(std::make_shared<const ZStackNode>(alignment, std::move(children)));
}
View Group(std::vector<View> children) { return View(std::make_shared<const GroupNode>(std::move(children))); }
View Spacer(std::optional<CGFloat> minLength) { return View(std::make_shared<const SpacerNode>(minLength)); }
View EmptyView() { return View(); }
View GeometryReader(std::function<View(const GeometryProxy&)> content) {
  return View(std::make_shared<const GeometryReaderNode>(std::move(content)));
}
View EnvironmentReader(std::function<View(const EnvironmentValues&)> content) {
  return View(std::make_shared<const EnvironmentReaderNode>(std::move(content)));
}
View Link(std::string destination, const View& label) {
  return View(std::make_shared<const LinkNode>(label, std::move(destination)));
}

}  // namespace ui
