// PNG files of pictures that are mostly flat colour, written fast. The deflate stream is made
// for such pictures: a pixel repeats the one to its left or the one above it over long runs, so
// only those two distances are looked at, and everything else is stored as literals with the
// fixed codes. Files come out somewhat larger than a general compressor's, in a small part of
// its time.
//
// A PNGStream takes the rows a few at a time, so a picture never has to be whole in memory.
//
// Functions, and streams used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace render {

// Bytes per PNG row of `width` RGBA pixels: the filter byte, then red, green, blue and alpha.
inline size_t pngRowBytes(int width) { return static_cast<size_t>(width) * 4 + 1; }

// The PNG file of `height` rows of `width` straight-alpha RGBA pixels, 8 bits a sample, each row
// as pngRowBytes(width) bytes that start with the filter byte 0, one after the other. Empty when
// the sizes are not positive.
std::vector<unsigned char> pngFromRows(const unsigned char* rows, int width, int height);

// A PNG file built from its rows in order, as pngFromRows lays them out.
class PNGStream {
 public:
  PNGStream(int width, int height);  // a stream of nothing when the sizes are not positive
  ~PNGStream();
  PNGStream(const PNGStream&) = delete;
  PNGStream& operator=(const PNGStream&) = delete;

  // The next `count` rows. Matches reach back one row: after the first rows, the previous row
  // must be in memory just before `rows`, unchanged. Rows past the height are ignored.
  void addRows(const unsigned char* rows, int count);

  // The file; empty when the rows given were fewer than the height.
  std::vector<unsigned char> finish();

 private:
  void reserve(size_t more);

  int width_, height_, rowsAdded_ = 0;
  std::unique_ptr<unsigned char[]> file_;
  size_t size_ = 0, capacity_ = 0, idatStart_ = 0;
  uint64_t bits_ = 0;  // deflate bits not yet stored, least significant first
  int bitCount_ = 0;
  uint32_t adler_ = 1;
};

}  // namespace render
