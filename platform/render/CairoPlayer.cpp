#include "platform/render/CairoPlayer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>

#include <cairo-svg.h>
#include <cairo.h>
#include <dlfcn.h>
#include <librsvg/rsvg.h>
#include <pango/pangocairo.h>

#include "platform/render/FontConfiguration.h"
#include "platform/render/PNGWriter.h"
#include "platform/ui/AssetCatalog.h"

namespace render {
namespace {

void setColor(cairo_t* cr, const ui::RGBA& c) { cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha); }

void addPath(cairo_t* cr, const ui::Path& path) {
  cairo_new_path(cr);
  for (const auto& e : path.elements()) {
    if (auto m = std::get_if<ui::Path::MoveTo>(&e)) {
      cairo_move_to(cr, m->to.x, m->to.y);
    } else if (auto l = std::get_if<ui::Path::LineTo>(&e)) {
      cairo_line_to(cr, l->to.x, l->to.y);
    } else if (auto a = std::get_if<ui::Path::Arc>(&e)) {
      if (a->endAngle >= a->startAngle) {
        cairo_arc(cr, a->center.x, a->center.y, a->radius, a->startAngle, a->endAngle);
      } else {
        cairo_arc_negative(cr, a->center.x, a->center.y, a->radius, a->startAngle, a->endAngle);
      }
    } else {
      cairo_close_path(cr);
    }
  }
}

cairo_line_cap_t cap(ui::LineCap c) {
  switch (c) {
    case ui::LineCap::butt: return CAIRO_LINE_CAP_BUTT;
    case ui::LineCap::round: return CAIRO_LINE_CAP_ROUND;
    case ui::LineCap::square: return CAIRO_LINE_CAP_SQUARE;
  }
  return CAIRO_LINE_CAP_BUTT;
}

cairo_line_join_t join(ui::LineJoin j) {
  switch (j) {
    case ui::LineJoin::miter: return CAIRO_LINE_JOIN_MITER;
    case ui::LineJoin::round: return CAIRO_LINE_JOIN_ROUND;
    case ui::LineJoin::bevel: return CAIRO_LINE_JOIN_BEVEL;
  }
  return CAIRO_LINE_JOIN_MITER;
}

constexpr const char* kRsvgLibrary = "librsvg-2.so.2";

// librsvg, opened on the first image drawn rather than linked: with the libraries it brings it adds
// megabytes to every process that draws, and most drawings have no image.
struct Rsvg {
  decltype(&rsvg_handle_new_from_file) newFromFile = nullptr;
  decltype(&rsvg_handle_render_document) renderDocument = nullptr;
};

const Rsvg* rsvg() {
  static const Rsvg* library = []() -> const Rsvg* {
    static Rsvg functions;
    void* handle = dlopen(kRsvgLibrary, RTLD_NOW | RTLD_LOCAL);
    if (handle) {
      functions.newFromFile = reinterpret_cast<decltype(functions.newFromFile)>(dlsym(handle, "rsvg_handle_new_from_file"));
      functions.renderDocument =
          reinterpret_cast<decltype(functions.renderDocument)>(dlsym(handle, "rsvg_handle_render_document"));
    }
    if (!functions.newFromFile || !functions.renderDocument) {
      const char* why = dlerror();
      ui::logOnce("svglib", std::string("Images cannot be drawn: ") + kRsvgLibrary + " could not be loaded" +
                                (why ? std::string(": ") + why : std::string()));
      return nullptr;
    }
    return &functions;
  }();
  return library;
}

// Parsed SVG files, kept for the life of the process (the catalogue is small and fixed).
RsvgHandle* svgHandle(const std::string& file) {
  static std::mutex mutex;
  static std::map<std::string, RsvgHandle*> handles;
  const Rsvg* library = rsvg();
  if (!library) return nullptr;
  std::lock_guard lock(mutex);
  auto it = handles.find(file);
  if (it != handles.end()) return it->second;
  GError* error = nullptr;
  RsvgHandle* handle = library->newFromFile(file.c_str(), &error);
  if (!handle) {
    ui::logOnce("svg:" + file, "Image file " + file + " could not be read: " + (error ? error->message : "unknown error"));
    if (error) g_error_free(error);
  }
  handles.emplace(file, handle);
  return handle;
}

void drawImage(cairo_t* cr, const ui::DrawImageCommand& image) {
  RsvgHandle* handle = svgHandle(image.file);
  if (!handle) return;
  RsvgRectangle viewport{image.rect.origin.x, image.rect.origin.y, image.rect.size.width, image.rect.size.height};
  if (image.tint) cairo_push_group(cr);
  GError* error = nullptr;
  if (!rsvg()->renderDocument(handle, cr, &viewport, &error)) {
    ui::logOnce("svgdraw:" + image.file, "Image file " + image.file + " could not be drawn");
    if (error) g_error_free(error);
  }
  if (image.tint) {
    // A template image: its shape, in the tint.
    cairo_pattern_t* shape = cairo_pop_group(cr);
    setColor(cr, *image.tint);
    cairo_mask(cr, shape);
    cairo_pattern_destroy(shape);
  }
}

void drawText(cairo_t* cr, PangoContext* context, const ui::DrawTextCommand& text) {
  PangoLayout* layout = pango_layout_new(context);
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, text.font.name.c_str());
  pango_font_description_set_absolute_size(desc, text.font.size * PANGO_SCALE);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  pango_layout_set_text(layout, text.text.data(), static_cast<int>(text.text.size()));
  setColor(cr, text.color);
  cairo_move_to(cr, text.origin.x, text.origin.y);
  pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(layout, 0));
  g_object_unref(layout);
}

}  // namespace

void play(const ui::DisplayList& list, cairo_t* cr) {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);

  PangoContext* context = FontConfiguration::shared().createContext();
  pango_cairo_update_context(cr, context);

  int clips = 0;
  for (const auto& command : list.commands) {
    std::visit(
        [&](const auto& c) {
          using T = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<T, ui::FillPathCommand>) {
            addPath(cr, c.path);
            setColor(cr, c.color);
            cairo_fill(cr);
          } else if constexpr (std::is_same_v<T, ui::StrokePathCommand>) {
            addPath(cr, c.path);
            setColor(cr, c.color);
            cairo_set_line_width(cr, c.style.lineWidth);
            cairo_set_line_cap(cr, cap(c.style.lineCap));
            cairo_set_line_join(cr, join(c.style.lineJoin));
            cairo_set_miter_limit(cr, c.style.miterLimit);
            cairo_stroke(cr);
          } else if constexpr (std::is_same_v<T, ui::DrawTextCommand>) {
            drawText(cr, context, c);
          } else if constexpr (std::is_same_v<T, ui::DrawImageCommand>) {
            drawImage(cr, c);
          } else if constexpr (std::is_same_v<T, ui::PushClipCommand>) {
            cairo_save(cr);
            addPath(cr, c.path);
            cairo_clip(cr);
            ++clips;
          } else {
            if (clips > 0) {
              cairo_restore(cr);
              --clips;
            }
          }
        },
        command);
  }
  while (clips-- > 0) cairo_restore(cr);
  g_object_unref(context);
}

namespace {

// A canvas whose memory can also hold the picture's PNG rows: each row of N pixels takes 4N + 1
// bytes there (a filter byte, then red, green, blue and alpha), one byte more than cairo's row.
struct Canvas {
  cairo_surface_t* surface = nullptr;
  std::unique_ptr<unsigned char[]> memory;
  bool ready() const { return surface && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
  ~Canvas() {
    if (surface) cairo_surface_destroy(surface);
  }
};

// Draws into the calling thread's canvas, made again only when the size changes: fresh memory of a
// few megabytes costs more in first-touch page faults than the drawing itself.
Canvas& drawRaster(const ui::DisplayList& list, double scale) {
  // A canvas of at most 16384 pixels a side; sizes that are not numbers give the smallest one.
  auto pixels = [](double points) {
    return points > 1 ? static_cast<int>(std::ceil(std::min(points, 16384.0))) : 1;
  };
  const int w = pixels(list.size.width * scale);
  const int h = pixels(list.size.height * scale);
  thread_local Canvas canvas;
  if (!canvas.surface || cairo_image_surface_get_width(canvas.surface) != w ||
      cairo_image_surface_get_height(canvas.surface) != h) {
    if (canvas.surface) cairo_surface_destroy(canvas.surface);
    canvas.surface = nullptr;
    canvas.memory.reset();
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
    const size_t bytes = std::max(static_cast<size_t>(stride), pngRowBytes(w)) * static_cast<size_t>(h);
    canvas.memory.reset(new (std::nothrow) unsigned char[bytes]);
    if (canvas.memory) {
      canvas.surface = cairo_image_surface_create_for_data(canvas.memory.get(), CAIRO_FORMAT_ARGB32, w, h, stride);
    }
  }
  if (!canvas.ready()) return canvas;
  cairo_t* cr = cairo_create(canvas.surface);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_scale(cr, scale, scale);
  play(list, cr);
  cairo_destroy(cr);
  cairo_surface_flush(canvas.surface);
  return canvas;
}

// Straight-alpha RGBA bytes of a row of premultiplied ARGB32 words. Most pixels of a widget are
// opaque: those only swap red and blue (a loop the compiler vectorises); the few translucent ones
// are divided out afterwards, rounded to the nearest value.
void unpremultiplyRow(const uint32_t* src, uint32_t* dst, int width) {
  static_assert(std::endian::native == std::endian::little, "PNG bytes are built as little-endian words");
  for (int x = 0; x < width; ++x) {
    const uint32_t v = src[x];
    dst[x] = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
  }
  for (int x = 0; x < width; ++x) {
    const uint32_t v = src[x];
    const uint32_t a = v >> 24;
    if (a == 255) continue;
    if (a == 0) {
      dst[x] = 0;
      continue;
    }
    const uint32_t r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
    dst[x] = (a << 24) | (((b * 255 + a / 2) / a) << 16) | (((g * 255 + a / 2) / a) << 8) | ((r * 255 + a / 2) / a);
  }
}

// The PNG of the canvas just drawn, its memory turned into PNG rows on the way (the canvas is
// cleared before every drawing). Rows are not filtered: the drawings are mostly flat colour, which
// compresses well as it is.
std::vector<unsigned char> encodeCanvas(Canvas& canvas) {
  std::vector<unsigned char> out;
  if (!canvas.ready()) return out;
  const int w = cairo_image_surface_get_width(canvas.surface), h = cairo_image_surface_get_height(canvas.surface);
  const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(canvas.surface));
  const size_t rowBytes = pngRowBytes(w);
  unsigned char* memory = canvas.memory.get();

  // PNG row y starts at y * rowBytes, at or after cairo's row y (stride is 4w, one byte less), so
  // going from the last row up, each row is written over itself and rows already done only.
  std::vector<uint32_t> row(static_cast<size_t>(w));
  for (int y = h - 1; y >= 0; --y) {
    unpremultiplyRow(reinterpret_cast<const uint32_t*>(memory + static_cast<size_t>(y) * stride), row.data(), w);
    unsigned char* dst = memory + static_cast<size_t>(y) * rowBytes;
    dst[0] = 0;  // no filter
    std::memcpy(dst + 1, row.data(), rowBytes - 1);
  }
  return pngFromRows(memory, w, h);
}

}  // namespace

Bitmap rasterize(const ui::DisplayList& list, double scale) {
  const Canvas& canvas = drawRaster(list, scale);
  Bitmap bitmap;
  if (!canvas.ready()) return bitmap;
  cairo_surface_t* surface = canvas.surface;
  bitmap.width = cairo_image_surface_get_width(surface);
  bitmap.height = cairo_image_surface_get_height(surface);
  bitmap.stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  bitmap.data.assign(data, data + static_cast<size_t>(bitmap.stride) * static_cast<size_t>(bitmap.height));
  return bitmap;
}

std::vector<unsigned char> encodePNG(const ui::DisplayList& list, double scale) {
  return encodeCanvas(drawRaster(list, scale));
}

bool writePNG(const ui::DisplayList& list, double scale, const std::string& path) {
  auto bytes = encodePNG(list, scale);
  if (bytes.empty()) return false;
  // Written whole to a temporary file and renamed, so a reader never sees half a picture.
  const std::string temporary = path + ".tmp";
  FILE* f = std::fopen(temporary.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fclose(f) == 0 && ok;
  if (ok) ok = std::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) std::remove(temporary.c_str());
  return ok;
}

bool writeSVG(const ui::DisplayList& list, const std::string& path) {
  cairo_surface_t* surface = cairo_svg_surface_create(path.c_str(), list.size.width, list.size.height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return false;
  }
  cairo_t* cr = cairo_create(surface);
  play(list, cr);
  bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  ok = ok && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

}  // namespace render
