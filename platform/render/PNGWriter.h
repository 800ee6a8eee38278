// PNG files of pictures that are mostly flat colour, written fast. The deflate stream is made
// for such pictures: a pixel repeats the one to its left or the one above it over long runs, so
// only those two distances are looked at, and everything else is stored as literals with the
// fixed codes. Files come out somewhat larger than a general compressor's, in a small part of
// its time.
//
// Functions; any thread.
#pragma once

#include <cstddef>
#include <vector>

namespace render {

// Bytes per PNG row of `width` RGBA pixels: the filter byte, then red, green, blue and alpha.
inline size_t pngRowBytes(int width) { return static_cast<size_t>(width) * 4 + 1; }

// The PNG file of `height` rows of `width` straight-alpha RGBA pixels, 8 bits a sample, each row
// as pngRowBytes(width) bytes that start with the filter byte 0, one after the other. Empty when
// the sizes are not positive.
std::vector<unsigned char> pngFromRows(const unsigned char* rows, int width, int height);

}  // namespace render
