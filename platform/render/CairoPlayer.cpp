#include "platform/render/CairoPlayer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include <cairo-svg.h>
#include <cairo.h>
#include <dlfcn.h>
#include <librsvg/rsvg.h>
#include <pango/pangocairo.h>
#include <strings.h>

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/lsan_interface.h>
#define JUSK_LEAK_CHECKED 1
#else
#define JUSK_LEAK_CHECKED 0
#endif

#include "platform/foundation/FileContents.h"
#include "platform/foundation/FileSystem.h"
#include "platform/render/FontConfiguration.h"
#include "platform/render/Owners.h"
#include "platform/render/PNGWriter.h"
#include "platform/ui/AssetCatalog.h"

namespace render {
namespace {

void setColor(cairo_t* cr, const ui::RGBA& c) { cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha); }

void addPath(cairo_t* cr, const ui::Path& path) {
  cairo_new_path(cr);
  for (const auto& e : path.elements()) {
    std::visit(ui::Overloaded{
                   [cr](const ui::Path::MoveTo& m) { cairo_move_to(cr, m.to.x, m.to.y); },
                   [cr](const ui::Path::LineTo& l) { cairo_line_to(cr, l.to.x, l.to.y); },
                   [cr](const ui::Path::Arc& a) {
                     if (a.endAngle >= a.startAngle) {
                       cairo_arc(cr, a.center.x, a.center.y, a.radius, a.startAngle, a.endAngle);
                     } else {
                       cairo_arc_negative(cr, a.center.x, a.center.y, a.radius, a.startAngle, a.endAngle);
                     }
                   },
                   [cr](const ui::Path::Close&) { cairo_close_path(cr); },
               },
               e);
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

// The largest image file read: the catalogue's images are some kilobytes.
constexpr size_t kMaxImageBytes = size_t{16} << 20;

// librsvg, opened on the first image drawn rather than linked: with the libraries it brings it adds
// megabytes to every process that draws, and most drawings have no image.
struct Rsvg {
  decltype(&rsvg_handle_new_from_data) newFromData = nullptr;
  decltype(&rsvg_handle_render_document) renderDocument = nullptr;
};

const Rsvg* rsvg() {
  static const Rsvg* library = []() -> const Rsvg* {
    static Rsvg functions;
    void* handle = dlopen(kRsvgLibrary, RTLD_NOW | RTLD_LOCAL);
    if (handle) {
      functions.newFromData = reinterpret_cast<decltype(functions.newFromData)>(dlsym(handle, "rsvg_handle_new_from_data"));
      functions.renderDocument =
          reinterpret_cast<decltype(functions.renderDocument)>(dlsym(handle, "rsvg_handle_render_document"));
    }
    if (!functions.newFromData || !functions.renderDocument) {
      const char* why = dlerror();
      ui::logOnce("svglib", std::string("Images cannot be drawn: ") + kRsvgLibrary + " could not be loaded" +
                                (why ? std::string(": ") + why : std::string()));
      return nullptr;
    }
    return &functions;
  }();
  return library;
}

// Parsed SVG files, kept for the life of the process (the catalogue is small and fixed). A file
// that cannot be read is not kept: it is tried again when next drawn (and logged once).
RsvgHandle* svgHandle(const std::string& file) {
  static std::mutex mutex;
  static std::map<std::string, RsvgHandle*> handles;
  const Rsvg* library = rsvg();
  if (!library) return nullptr;
  std::lock_guard lock(mutex);
  auto it = handles.find(file);
  if (it != handles.end()) return it->second;
  // The bytes come through the file system door; librsvg only parses them.
  const foundation::FileContents contents = foundation::readRegularFile(file, kMaxImageBytes);
  if (!contents.bytes) {
    ui::logOnce("svg:" + file, "Image file " + file + " could not be read: " + contents.error);
    return nullptr;
  }
  GError* error = nullptr;
  RsvgHandle* handle = library->newFromData(reinterpret_cast<const guint8*>(contents.bytes->data()),
                                            contents.bytes->size(), &error);
  const Owned<GError> failure(error);
  if (!handle) {
    ui::logOnce("svg:" + file,
                "Image file " + file + " could not be read: " + (failure ? failure->message : "unknown error"));
    return nullptr;
  }
  handles.emplace(file, handle);
  return handle;
}

// Decoded PNG files. Each drawing thread keeps its own (a surface used as a source is not shared
// between threads), for the life of the thread. A file that cannot be read is not kept.
cairo_surface_t* pngSurface(const std::string& file) {
  thread_local std::map<std::string, Owned<cairo_surface_t>> kept;
  auto it = kept.find(file);
  if (it != kept.end()) return it->second.get();
  // The bytes come through the file system door; cairo only decodes them.
  const foundation::FileContents contents = foundation::readRegularFile(file, kMaxImageBytes);
  if (!contents.bytes) {
    ui::logOnce("png:" + file, "Image file " + file + " could not be read: " + contents.error);
    return nullptr;
  }
  std::string_view unread = *contents.bytes;
  const cairo_read_func_t read = [](void* closure, unsigned char* data, unsigned int length) {
    auto* rest = static_cast<std::string_view*>(closure);
    if (rest->size() < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, rest->data(), length);
    rest->remove_prefix(length);
    return CAIRO_STATUS_SUCCESS;
  };
  Owned<cairo_surface_t> surface(cairo_image_surface_create_from_png_stream(read, &unread));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    ui::logOnce("png:" + file, "Image file " + file + " could not be read: " +
                                   cairo_status_to_string(cairo_surface_status(surface.get())));
    return nullptr;
  }
  return kept.emplace(file, std::move(surface)).first->second.get();
}

// A bitmap stretched to the image's rectangle; a template bitmap lends only its alpha to the tint.
void drawBitmap(cairo_t* cr, const ui::DrawImageCommand& image, const std::string& file) {
  cairo_surface_t* bitmap = pngSurface(file);
  const ui::CGRect& r = image.rect;
  if (!bitmap || !(r.size.width > 0) || !(r.size.height > 0)) return;
  const Owned<cairo_pattern_t> pattern(cairo_pattern_create_for_surface(bitmap));
  cairo_matrix_t toPixels;
  cairo_matrix_init_scale(&toPixels, cairo_image_surface_get_width(bitmap) / r.size.width,
                          cairo_image_surface_get_height(bitmap) / r.size.height);
  cairo_matrix_translate(&toPixels, -r.origin.x, -r.origin.y);
  cairo_pattern_set_matrix(pattern.get(), &toPixels);
  // The edge pixels reach to the edge of the rectangle instead of fading into nothing.
  cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
  cairo_save(cr);
  cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
  cairo_clip(cr);
  if (image.tint) {
    setColor(cr, *image.tint);
    cairo_mask(cr, pattern.get());
  } else {
    cairo_set_source(cr, pattern.get());
    cairo_paint(cr);
  }
  cairo_restore(cr);
}

// The file of an image for this drawing: of a bitmap made at several scales, the one for the
// target's pixels per point; a vector target (SVG) has no pixels and takes the finest.
const std::string& imageFile(cairo_t* cr, const ui::DrawImageCommand& image) {
  if (image.scaledFiles.empty()) return image.file;
  double pixelsPerPoint = HUGE_VAL;
  if (cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_IMAGE) {
    double dx = 1, dy = 0;
    cairo_user_to_device_distance(cr, &dx, &dy);
    pixelsPerPoint = std::hypot(dx, dy);
  }
  return ui::bestScale(image.scaledFiles, pixelsPerPoint)->file;
}

bool isPNG(const std::string& file) {
  return file.size() > 4 && strcasecmp(file.c_str() + file.size() - 4, ".png") == 0;
}

// cairo's SVG surface (1.16) loses one small block of its own each time a group drawn on it is
// released: finishing the group's surface allocates a page that is never freed. Images make such
// groups, librsvg for the image's own opacity and masks and we for a template image's tint. Every
// reference here is given back (a bare cairo program that pushes, pops and releases one group on
// an SVG surface loses the same block), so in sanitizer builds what is allocated while an image is
// drawn onto an SVG surface is left out of the leak report. Everything else is still checked,
// PNG drawing included, where nothing is lost.
class CairoSVGGroupLeakExclusion {
public:
  explicit CairoSVGGroupLeakExclusion([[maybe_unused]] cairo_t* cr) {
#if JUSK_LEAK_CHECKED
    excluded_ = cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_SVG;
    if (excluded_) __lsan_disable();
#endif
  }
  ~CairoSVGGroupLeakExclusion() {
#if JUSK_LEAK_CHECKED
    if (excluded_) __lsan_enable();
#endif
  }
  CairoSVGGroupLeakExclusion(const CairoSVGGroupLeakExclusion&) = delete;
  CairoSVGGroupLeakExclusion& operator=(const CairoSVGGroupLeakExclusion&) = delete;

private:
  [[maybe_unused]] bool excluded_ = false;
};

void drawImage(cairo_t* cr, const ui::DrawImageCommand& image) {
  const std::string& file = imageFile(cr, image);
  if (isPNG(file)) {
    drawBitmap(cr, image, file);
    return;
  }
  RsvgHandle* handle = svgHandle(file);
  if (!handle) return;
  RsvgRectangle viewport{image.rect.origin.x, image.rect.origin.y, image.rect.size.width, image.rect.size.height};
  CairoSVGGroupLeakExclusion exclusion(cr);
  if (image.tint) cairo_push_group(cr);
  GError* error = nullptr;
  const bool drawn = rsvg()->renderDocument(handle, cr, &viewport, &error);
  const Owned<GError> failure(error);
  if (!drawn) ui::logOnce("svgdraw:" + image.file, "Image file " + image.file + " could not be drawn");
  if (image.tint) {
    // A template image: its shape, in the tint.
    const Owned<cairo_pattern_t> shape(cairo_pop_group(cr));
    setColor(cr, *image.tint);
    cairo_mask(cr, shape.get());
  }
}

void drawText(cairo_t* cr, PangoContext* context, const ui::DrawTextCommand& text) {
  const Owned<PangoLayout> layout(pango_layout_new(context));
  const Owned<PangoFontDescription> desc(pango_font_description_new());
  pango_font_description_set_family(desc.get(), text.font.name.c_str());
  pango_font_description_set_absolute_size(desc.get(), text.font.size * PANGO_SCALE);
  pango_layout_set_font_description(layout.get(), desc.get());
  pango_layout_set_text(layout.get(), text.text.data(), static_cast<int>(text.text.size()));
  setColor(cr, text.color);
  cairo_move_to(cr, text.origin.x, text.origin.y);
  pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(layout.get(), 0));
}

}  // namespace

namespace {

// The rows, in points, that a command may paint, antialiasing included, or nothing for a command
// that changes what follows (a clip). Generous: it only serves to skip commands that cannot reach
// the band being drawn.
std::optional<std::pair<double, double>> verticalReach(const ui::DisplayCommand& command, double pixel) {
  auto pathRows = [](const ui::Path& path) {
    double top = HUGE_VAL, bottom = -HUGE_VAL;
    auto take = [&](double y0, double y1) {
      top = std::min(top, y0);
      bottom = std::max(bottom, y1);
    };
    for (const auto& e : path.elements()) {
      std::visit(ui::Overloaded{
                     [&](const ui::Path::MoveTo& m) { take(m.to.y, m.to.y); },
                     [&](const ui::Path::LineTo& l) { take(l.to.y, l.to.y); },
                     [&](const ui::Path::Arc& a) {
                       take(a.center.y - std::abs(a.radius), a.center.y + std::abs(a.radius));
                     },
                     [](const ui::Path::Close&) {},  // back to a point already taken
                 },
                 e);
    }
    return std::pair{top, bottom};
  };
  auto widened = [pixel](std::pair<double, double> rows, double by) {
    return std::pair{rows.first - by - pixel, rows.second + by + pixel};
  };
  using Reach = std::optional<std::pair<double, double>>;
  return std::visit(
      ui::Overloaded{
          [&](const ui::FillPathCommand& c) -> Reach { return widened(pathRows(c.path), 0); },
          [&](const ui::StrokePathCommand& c) -> Reach {
            // Square caps reach half the width times the square root of two, mitred joins up to the
            // miter limit times half the width.
            const double limit = c.style.lineJoin == ui::LineJoin::miter ? std::max(c.style.miterLimit, 1.5) : 1.5;
            return widened(pathRows(c.path), std::abs(c.style.lineWidth) / 2 * limit);
          },
          [&](const ui::DrawTextCommand& c) -> Reach {
            // Marks above capitals and fallback faces rise higher than a line's ascent.
            return widened({c.origin.y - 2.5 * c.font.size, c.origin.y + 1.5 * c.font.size}, 0);
          },
          [&](const ui::DrawImageCommand& c) -> Reach {
            const double h = std::abs(c.rect.size.height);
            return widened({c.rect.origin.y - h / 2, c.rect.origin.y + 1.5 * h}, 0);
          },
          [](const ui::PushClipCommand&) -> Reach { return std::nullopt; },
          [](const ui::PopClipCommand&) -> Reach { return std::nullopt; },
      },
      command);
}

// Whether a drawing command leaves any pixel on a canvas (cairo does nothing for a clear colour).
bool paints(const ui::DisplayCommand& command) {
  return std::visit(ui::Overloaded{
                        [](const ui::FillPathCommand& f) { return f.color.alpha > 0; },
                        [](const ui::StrokePathCommand& s) { return s.color.alpha > 0; },
                        [](const ui::DrawTextCommand& t) { return t.color.alpha > 0; },
                        [](const ui::DrawImageCommand& i) { return !i.tint || i.tint->alpha > 0; },
                        [](const ui::PushClipCommand&) { return false; },
                        [](const ui::PopClipCommand&) { return false; },
                    },
                    command);
}

// Plays the commands that may paint rows from `top` to `bottom` (points) and every clip.
void playRows(const ui::DisplayList& list, cairo_t* cr, double top, double bottom, double pixel) {
  {
    const Owned<cairo_font_options_t> options(cairo_font_options_create());
    cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options.get());
  }
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);

  const Owned<PangoContext> context = FontConfiguration::shared().createContext();
  pango_cairo_update_context(cr, context.get());

  int clips = 0;
  const bool band = std::isfinite(top) || std::isfinite(bottom);
  bool painted = false, markedDirty = false;
  for (const auto& command : list.commands) {
    const auto reach = verticalReach(command, pixel);
    if (band && painted && !markedDirty) {
      // Cairo composites onto a surface that is still clear in a shortcut that rounds a little
      // differently. On a whole canvas only the first drawing finds it clear: a band that the
      // first drawing missed must not take the shortcut for the next one, or it shows a seam.
      cairo_surface_t* target = cairo_get_target(cr);
      cairo_surface_flush(target);
      cairo_surface_mark_dirty(target);
      markedDirty = true;
    }
    if (reach && !painted) painted = paints(command);
    if (reach && (reach->second < top || reach->first > bottom)) continue;
    std::visit(ui::Overloaded{
                   [&](const ui::FillPathCommand& c) {
                     addPath(cr, c.path);
                     setColor(cr, c.color);
                     cairo_fill(cr);
                   },
                   [&](const ui::StrokePathCommand& c) {
                     addPath(cr, c.path);
                     setColor(cr, c.color);
                     cairo_set_line_width(cr, c.style.lineWidth);
                     cairo_set_line_cap(cr, cap(c.style.lineCap));
                     cairo_set_line_join(cr, join(c.style.lineJoin));
                     cairo_set_miter_limit(cr, c.style.miterLimit);
                     cairo_stroke(cr);
                   },
                   [&](const ui::DrawTextCommand& c) { drawText(cr, context.get(), c); },
                   [&](const ui::DrawImageCommand& c) { drawImage(cr, c); },
                   [&](const ui::PushClipCommand& c) {
                     cairo_save(cr);
                     addPath(cr, c.path);
                     cairo_clip(cr);
                     ++clips;
                   },
                   [&](const ui::PopClipCommand&) {
                     if (clips > 0) {
                       cairo_restore(cr);
                       --clips;
                     }
                   },
               },
               command);
  }
  while (clips-- > 0) cairo_restore(cr);
}

}  // namespace

void play(const ui::DisplayList& list, cairo_t* cr) { playRows(list, cr, -HUGE_VAL, HUGE_VAL, 0); }

namespace {

// Pixels of a drawing at a scale: at most 16384 a side; sizes that are not numbers give the
// smallest canvas.
int canvasPixels(double points, double scale) {
  const double pixels = points * scale;
  return pixels > 1 ? static_cast<int>(std::ceil(std::min(pixels, 16384.0))) : 1;
}

// A surface kept by the calling thread and made again only when the size changes: fresh memory of
// a few megabytes costs more in first-touch page faults than the drawing itself.
cairo_surface_t* threadSurface(int width, int height) {
  thread_local Owned<cairo_surface_t> kept;
  if (!kept || cairo_image_surface_get_width(kept.get()) != width ||
      cairo_image_surface_get_height(kept.get()) != height) {
    kept.reset();
    kept.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  }
  return kept.get();
}

// Draws pixel rows from `firstRow` on into the surface, cleared first.
void drawRows(const ui::DisplayList& list, double scale, cairo_surface_t* surface, int firstRow) {
  {
    const Owned<cairo_t> cr(cairo_create(surface));
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr.get());
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_OVER);
    cairo_translate(cr.get(), 0, -firstRow);
    cairo_scale(cr.get(), scale, scale);
    const int rows = cairo_image_surface_get_height(surface);
    playRows(list, cr.get(), firstRow / scale, (firstRow + rows) / scale, 1 / scale);
  }
  cairo_surface_flush(surface);
}

// Straight-alpha RGBA bytes of a row of premultiplied ARGB32 words. Most pixels of a widget are
// opaque: those only swap red and blue (a loop the compiler vectorises); the few translucent ones
// are divided out afterwards, rounded to the nearest value.
void unpremultiplyRow(const uint32_t* src, unsigned char* dst, int width) {
  static_assert(std::endian::native == std::endian::little, "PNG bytes are built as little-endian words");
  for (int x = 0; x < width; ++x) {
    const uint32_t v = src[x];
    const uint32_t rgba = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
    std::memcpy(dst + 4 * x, &rgba, 4);
  }
  for (int x = 0; x < width; ++x) {
    const uint32_t v = src[x];
    const uint32_t a = v >> 24;
    if (a == 255) continue;
    unsigned char* p = dst + 4 * x;
    if (a == 0) {
      std::memset(p, 0, 4);
      continue;
    }
    p[0] = static_cast<unsigned char>((((v >> 16) & 0xFF) * 255 + a / 2) / a);
    p[1] = static_cast<unsigned char>((((v >> 8) & 0xFF) * 255 + a / 2) / a);
    p[2] = static_cast<unsigned char>(((v & 0xFF) * 255 + a / 2) / a);
  }
}

// Drawn and written a band of rows at a time, so that the whole picture is never in memory: a
// widget at 3x is two megabytes of pixels, a band a quarter of it. Every band strokes again the
// shapes that reach it, so much thinner bands cost more time than they save memory. Commands that
// cannot reach a band are skipped; the bands join without a seam because each is the same
// drawing, shifted by whole pixels.
constexpr int kBandRows = 128;

std::vector<unsigned char> encodeBands(const ui::DisplayList& list, double scale) {
  const int w = canvasPixels(list.size.width, scale), h = canvasPixels(list.size.height, scale);
  cairo_surface_t* band = threadSurface(w, std::min(kBandRows, h));
  if (cairo_surface_status(band) != CAIRO_STATUS_SUCCESS) return {};
  const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(band));
  const size_t rowBytes = pngRowBytes(w);
  // The band's PNG rows, after the last row of the band before: matches look one row back.
  thread_local std::vector<unsigned char> rows;
  rows.resize(rowBytes * (kBandRows + 1));
  PNGStream png(w, h);
  for (int first = 0; first < h; first += kBandRows) {
    const int count = std::min(kBandRows, h - first);
    drawRows(list, scale, band, first);
    if (first > 0) std::memcpy(rows.data(), rows.data() + rowBytes * kBandRows, rowBytes);
    const unsigned char* pixels = cairo_image_surface_get_data(band);
    for (int y = 0; y < count; ++y) {
      unsigned char* row = rows.data() + rowBytes * static_cast<size_t>(y + 1);
      row[0] = 0;  // no filter: the drawings are mostly flat colour, which compresses well as it is
      unpremultiplyRow(reinterpret_cast<const uint32_t*>(pixels + stride * static_cast<size_t>(y)), row + 1, w);
    }
    png.addRows(rows.data() + rowBytes, count);
  }
  return png.finish();
}

}  // namespace

Bitmap rasterize(const ui::DisplayList& list, double scale) {
  cairo_surface_t* surface =
      threadSurface(canvasPixels(list.size.width, scale), canvasPixels(list.size.height, scale));
  Bitmap bitmap;
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return bitmap;
  drawRows(list, scale, surface, 0);
  bitmap.width = cairo_image_surface_get_width(surface);
  bitmap.height = cairo_image_surface_get_height(surface);
  bitmap.stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  bitmap.data.assign(data, data + static_cast<size_t>(bitmap.stride) * static_cast<size_t>(bitmap.height));
  return bitmap;
}

std::vector<unsigned char> encodePNG(const ui::DisplayList& list, double scale) { return encodeBands(list, scale); }

bool writePNG(const ui::DisplayList& list, double scale, const std::string& path) {
  auto bytes = encodePNG(list, scale);
  if (bytes.empty()) return false;
  // Replaced whole, so a reader (or another host drawing the same file) never sees half a picture.
  return foundation::writeFileAtomically(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool writeSVG(const ui::DisplayList& list, const std::string& path) {
  std::string svg;
  const Owned<cairo_surface_t> surface(cairo_svg_surface_create_for_stream(
      [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &svg, list.size.width, list.size.height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
  bool ok = false;
  {
    const Owned<cairo_t> cr(cairo_create(surface.get()));
    play(list, cr.get());
    ok = cairo_status(cr.get()) == CAIRO_STATUS_SUCCESS;
  }
  cairo_surface_finish(surface.get());
  return ok && cairo_surface_status(surface.get()) == CAIRO_STATUS_SUCCESS && foundation::writeFileAtomically(path, svg);
}

}  // namespace render
