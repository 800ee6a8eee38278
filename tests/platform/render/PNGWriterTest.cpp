// PNG files from rows: whatever the pixels (flat runs, rows repeating the one above, noise that
// does not compress, rows too wide to look back at), and whether the rows come at once or a few at
// a time, libpng reads back exactly the same bytes.
#include "platform/render/PNGWriter.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include <gtest/gtest.h>
#include <png.h>

using render::pngFromRows;
using render::pngRowBytes;

namespace {

// Straight-alpha RGBA rows as pngFromRows takes them, each pixel from `pixel(x, y)`.
std::vector<unsigned char> rowsOf(int width, int height, const std::function<uint32_t(int, int)>& pixel) {
  std::vector<unsigned char> rows(pngRowBytes(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    unsigned char* row = rows.data() + pngRowBytes(width) * static_cast<size_t>(y);
    row[0] = 0;
    for (int x = 0; x < width; ++x) {
      const uint32_t rgba = pixel(x, y);
      for (int i = 0; i < 4; ++i) row[1 + x * 4 + i] = static_cast<unsigned char>(rgba >> (24 - 8 * i));
    }
  }
  return rows;
}

// The RGBA bytes libpng reads, without the filter bytes; fails the test when libpng refuses the
// file (it checks the signature, every CRC, the zlib header and checksum, and the deflate codes).
std::vector<unsigned char> decode(const std::vector<unsigned char>& file, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::vector<unsigned char> pixels;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
    ADD_FAILURE() << "not a PNG: " << image.message;
    return pixels;
  }
  image.format = PNG_FORMAT_RGBA;
  pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    ADD_FAILURE() << "PNG could not be read: " << image.message;
    png_image_free(&image);
    pixels.clear();
  }
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return pixels;
}

std::vector<unsigned char> withoutFilterBytes(const std::vector<unsigned char>& rows, int width, int height) {
  std::vector<unsigned char> pixels;
  for (int y = 0; y < height; ++y) {
    const auto start = rows.begin() + static_cast<long>(pngRowBytes(width) * static_cast<size_t>(y)) + 1;
    pixels.insert(pixels.end(), start, start + width * 4);
  }
  return pixels;
}

}  // namespace

TEST(PNGWriter, LibpngReadsBackTheSamePixels) {
  std::mt19937 random(7);
  struct Case {
    std::string name;
    int width, height;
    std::function<uint32_t(int, int)> pixel;
  } cases[] = {
      {"one pixel", 1, 1, [](int, int) { return 0x80402010u; }},
      {"flat colour, runs longer than a match", 700, 40, [](int, int) { return 0xF7F9FCFFu; }},
      {"clear", 90, 30, [](int, int) { return 0u; }},
      {"vertical stripes: every row repeats the one above", 333, 50,
       [](int x, int) { return (x / 7) % 2 ? 0x1B2430FFu : 0xDB679BFFu; }},
      {"horizontal bands and a diagonal edge", 257, 120,
       [](int x, int y) { return x > y * 2 ? 0x336699FFu : (y / 9) % 2 ? 0x00000000u : 0xFFFFFF80u; }},
      {"noise: literals of every value", 123, 45, [&](int, int) { return static_cast<uint32_t>(random()); }},
      {"noise in few values: short matches", 200, 60, [&](int, int) { return (random() % 3) * 0x01010101u; }},
      {"rows wider than the look-back window", 8200, 3,
       [](int x, int y) { return (x / 1000 + y) % 2 ? 0xFF0000FFu : 0x00FF00FFu; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto rows = rowsOf(c.width, c.height, c.pixel);
    int width = 0, height = 0;
    const auto decoded = decode(pngFromRows(rows.data(), c.width, c.height), width, height);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    EXPECT_TRUE(decoded == withoutFilterBytes(rows, c.width, c.height));

    // A row at a time, then in uneven groups: matches look back into the rows given before.
    render::PNGStream stream(c.width, c.height);
    int added = 0;
    for (int group = 1; added < c.height; group = group * 2 + 1) {
      const int count = std::min(group, c.height - added);
      stream.addRows(rows.data() + pngRowBytes(c.width) * static_cast<size_t>(added), count);
      added += count;
    }
    EXPECT_TRUE(decode(stream.finish(), width, height) == withoutFilterBytes(rows, c.width, c.height));
  }
}

TEST(PNGWriter, FlatPicturesComeOutSmallAndIncompletePicturesGiveNothing) {
  const auto rows = rowsOf(1092, 510, [](int x, int y) { return x > 500 && y > 300 ? 0x2A71CDFFu : 0xFFFFFFFFu; });
  const auto file = pngFromRows(rows.data(), 1092, 510);
  ASSERT_FALSE(file.empty());
  // Each row is found in the one above: a match of the longest length (258 bytes) costs three
  // bytes, four with the row ends. Stored as literals, the file would be larger than the rows.
  EXPECT_LT(file.size(), rows.size() / 258 * 4);

  EXPECT_TRUE(pngFromRows(rows.data(), 0, 5).empty());
  EXPECT_TRUE(pngFromRows(rows.data(), 5, -1).empty());
  render::PNGStream unfinished(1092, 510);
  unfinished.addRows(rows.data(), 509);
  EXPECT_TRUE(unfinished.finish().empty());  // a row short
}
