// Players of display lists through cairo: a PNG at a scale (pixels per point) and an SVG in
// points. A PNG is drawn and written a band of rows at a time, so the picture is never whole in
// memory; its pixels are those of the whole canvas drawn at once (`rasterize`). Texts are drawn
// with pango on the bundle's fonts (FontConfiguration), images are the catalogue's SVGs drawn by
// librsvg, opened on the first image drawn, or its PNGs, the file made for the drawing's pixels
// per point (template images take their tint on every painted pixel).
// An image file that cannot be read draws nothing and is logged once.
//
// The text dump of a display list is `ui::DisplayList::dump()`; it needs no drawing library.
//
// Functions; call from one thread at a time (the image cache is shared and locked).
#pragma once

#include <string>
#include <vector>

#include "platform/ui/DisplayList.h"

typedef struct _cairo cairo_t;

namespace render {

// Draws the list onto a cairo context whose user space is in points.
void play(const ui::DisplayList& list, cairo_t* cr);

// Pixels in cairo's ARGB32 layout (premultiplied alpha, native-endian 32-bit words), row by row.
struct Bitmap {
  int width = 0;
  int height = 0;
  int stride = 0;  // bytes per row
  std::vector<unsigned char> data;
};
Bitmap rasterize(const ui::DisplayList& list, double scale);

// The PNG bytes of the list drawn at `scale` pixels per point; empty on failure.
std::vector<unsigned char> encodePNG(const ui::DisplayList& list, double scale);
// The drawing as a PNG or SVG file at `path`, replaced whole through foundation's atomic write.
bool writePNG(const ui::DisplayList& list, double scale, const std::string& path);
bool writeSVG(const ui::DisplayList& list, const std::string& path);

}  // namespace render
