#include "platform/ui/DisplayList.h"

#include <cmath>
#include <cstdio>

namespace ui {
namespace {

std::string rgba(const RGBA& c) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "rgba(%.3f,%.3f,%.3f,%.3f)", c.red, c.green, c.blue, c.alpha);
  return buf;
}

std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

const char* capName(LineCap c) {
  switch (c) {
    case LineCap::butt: return "butt";
    case LineCap::round: return "round";
    case LineCap::square: return "square";
  }
  return "?";
}

const char* joinName(LineJoin j) {
  switch (j) {
    case LineJoin::miter: return "miter";
    case LineJoin::round: return "round";
    case LineJoin::bevel: return "bevel";
  }
  return "?";
}

std::string rect(const CGRect& r) {
  return formatLength(r.origin.x) + " " + formatLength(r.origin.y) + " " + formatLength(r.size.width) + " " +
         formatLength(r.size.height);
}

}  // namespace

const ScaledImageFile* bestScale(const std::vector<ScaledImageFile>& files, double pixelsPerPoint) {
  const ScaledImageFile* best = nullptr;
  for (const auto& f : files) {
    if (!best) {
      best = &f;
      continue;
    }
    const double d = std::abs(f.scale - pixelsPerPoint), bestD = std::abs(best->scale - pixelsPerPoint);
    if (d < bestD || (d == bestD && f.scale > best->scale)) best = &f;
  }
  return best;
}

std::string formatLength(double value) {
  double rounded = std::round(value * 100) / 100;
  if (rounded == 0) rounded = 0;  // no "-0.00"
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.2f", rounded);
  return buf;
}

std::string DisplayList::dump() const {
  std::string out = "canvas " + formatLength(size.width) + " " + formatLength(size.height) + "\n";
  for (const auto& command : commands) {
    std::visit(
        Overloaded{
            [&](const FillPathCommand& c) { out += "fill " + rgba(c.color) + " " + c.path.description(); },
            [&](const StrokePathCommand& c) {
              out += "stroke " + rgba(c.color) + " width " + formatLength(c.style.lineWidth) + " cap " +
                     capName(c.style.lineCap) + " join " + joinName(c.style.lineJoin) + " " + c.path.description();
            },
            [&](const DrawTextCommand& c) {
              out += "text " + formatLength(c.origin.x) + " " + formatLength(c.origin.y) + " " + quoted(c.font.name) +
                     " " + formatLength(c.font.size) + " " + rgba(c.color) + " width " + formatLength(c.width) + " " +
                     quoted(c.text);
            },
            [&](const DrawImageCommand& c) {
              out += "image " + rect(c.rect) + " " + quoted(c.name);
              if (c.tint) out += " tint " + rgba(*c.tint);
            },
            [&](const PushClipCommand& c) { out += "clip " + c.path.description(); },
            [&](const PopClipCommand&) { out += "unclip"; },
        },
        command);
    out += "\n";
  }
  for (const auto& link : links) out += "link " + rect(link.rect) + " " + quoted(link.url) + "\n";
  if (widgetURL) out += "widgetURL " + quoted(*widgetURL) + "\n";
  return out;
}

}  // namespace ui
