#include "platform/render/PNGWriter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>

#include <libdeflate.h>

namespace render {
namespace {

static_assert(std::endian::native == std::endian::little, "the bit writer stores little-endian words");

constexpr size_t kMinMatch = 3, kMaxMatch = 258, kMaxDistance = 32768;

// Bits for the stream, least significant first, as deflate packs them.
class BitWriter {
 public:
  explicit BitWriter(unsigned char* out) : out_(out) {}
  // Up to 32 bits.
  void put(uint32_t value, int count) {
    bits_ |= static_cast<uint64_t>(value) << count_;
    count_ += count;
    if (count_ >= 32) {
      const auto word = static_cast<uint32_t>(bits_);
      std::memcpy(out_, &word, 4);
      out_ += 4;
      bits_ >>= 32;
      count_ -= 32;
    }
  }
  // Pads the last byte with zero bits; returns the end of the written bytes.
  unsigned char* finish() {
    while (count_ > 0) {
      *out_++ = static_cast<unsigned char>(bits_);
      bits_ >>= 8;
      count_ -= 8;
    }
    count_ = 0;
    return out_;
  }

 private:
  unsigned char* out_;
  uint64_t bits_ = 0;
  int count_ = 0;
};

uint32_t reversed(uint32_t code, int length) {
  uint32_t r = 0;
  for (int i = 0; i < length; ++i) r |= ((code >> i) & 1u) << (length - 1 - i);
  return r;
}

struct Code {
  uint32_t bits = 0;  // in stream order, extra bits included
  int length = 0;
};

// The fixed literal/length code of a symbol, bits reversed for the stream.
Code fixedSymbol(int symbol) {
  if (symbol < 144) return {reversed(0x30 + static_cast<uint32_t>(symbol), 8), 8};
  if (symbol < 256) return {reversed(0x190 + static_cast<uint32_t>(symbol - 144), 9), 9};
  if (symbol < 280) return {reversed(static_cast<uint32_t>(symbol - 256), 7), 7};
  return {reversed(0xC0 + static_cast<uint32_t>(symbol - 280), 8), 8};
}

struct Tables {
  std::array<Code, 256> literal;
  std::array<Code, kMaxMatch + 1> length;  // by match length, with the extra bits
  Code endOfBlock;
  Tables() {
    for (int i = 0; i < 256; ++i) literal[static_cast<size_t>(i)] = fixedSymbol(i);
    endOfBlock = fixedSymbol(256);
    static constexpr int base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                     31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static constexpr int extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    for (int s = 0; s < 29; ++s) {
      const int last = s + 1 < 29 ? base[s + 1] - 1 : 258;
      for (int len = base[s]; len <= last; ++len) {
        const Code symbol = fixedSymbol(257 + s);
        length[static_cast<size_t>(len)] = {symbol.bits | (static_cast<uint32_t>(len - base[s]) << symbol.length),
                                            symbol.length + extra[s]};
      }
    }
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

// The fixed distance code (five bits) of a distance, with its extra bits.
Code distanceCode(size_t distance) {
  static constexpr int base[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                   193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
  int s = 29;
  while (static_cast<size_t>(base[s]) > distance) --s;
  const int extra = s < 4 ? 0 : s / 2 - 1;
  return {reversed(static_cast<uint32_t>(s), 5) | (static_cast<uint32_t>(distance - static_cast<size_t>(base[s])) << 5),
          5 + extra};
}

// How many bytes from `a` on equal those from `b` on, at most `limit`.
size_t matchLength(const unsigned char* a, const unsigned char* b, size_t limit) {
  size_t n = 0;
  while (n + 8 <= limit) {
    uint64_t x, y;
    std::memcpy(&x, a + n, 8);
    std::memcpy(&y, b + n, 8);
    if (x != y) return n + static_cast<size_t>(std::countr_zero(x ^ y) >> 3);
    n += 8;
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

// The zlib stream of `data` (one block of fixed codes) into `out`, which has room for
// deflateBound(size); returns the end of the written bytes.
unsigned char* deflateRows(const unsigned char* data, size_t size, size_t rowBytes, unsigned char* out) {
  const Tables& t = tables();
  *out++ = 0x78;  // deflate, 32 KB window
  *out++ = 0x01;  // no dictionary, fastest; makes the header a multiple of 31
  BitWriter bits(out);
  bits.put(0b011, 3);  // the last block, fixed codes
  const Code left = distanceCode(4);
  const bool useAbove = rowBytes <= kMaxDistance;
  const Code above = useAbove ? distanceCode(rowBytes) : Code{};
  size_t i = 0;
  while (i < size) {
    const size_t limit = std::min(kMaxMatch, size - i);
    size_t best = 0;
    const Code* distance = nullptr;
    if (useAbove && i >= rowBytes) {
      best = matchLength(data + i, data + i - rowBytes, limit);
      distance = &above;
    }
    if (best < limit && i >= 4) {
      const size_t n = matchLength(data + i, data + i - 4, limit);
      if (n > best) {
        best = n;
        distance = &left;
      }
    }
    if (best >= kMinMatch) {
      const Code& length = t.length[best];
      bits.put(length.bits, length.length);
      bits.put(distance->bits, distance->length);
      i += best;
    } else {
      const Code& literal = t.literal[data[i]];
      bits.put(literal.bits, literal.length);
      ++i;
    }
  }
  bits.put(t.endOfBlock.bits, t.endOfBlock.length);
  out = bits.finish();
  const uint32_t adler = libdeflate_adler32(1, data, size);
  for (int shift = 24; shift >= 0; shift -= 8) *out++ = static_cast<unsigned char>(adler >> shift);
  return out;
}

// Room for the zlib stream of `size` bytes: every byte a literal of at most nine bits.
size_t deflateBound(size_t size) { return 2 + size + size / 8 + 8 + 4; }

unsigned char* putBigEndian(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
  return p + 4;
}

// Closes a chunk whose type and data were written from `type` on: its CRC covers both.
unsigned char* endChunk(unsigned char* type, unsigned char* end) {
  return putBigEndian(end, static_cast<uint32_t>(libdeflate_crc32(0, type, static_cast<size_t>(end - type))));
}

}  // namespace

std::vector<unsigned char> pngFromRows(const unsigned char* rows, int width, int height) {
  std::vector<unsigned char> png;
  if (width <= 0 || height <= 0) return png;
  const size_t rowBytes = pngRowBytes(width);
  const size_t size = rowBytes * static_cast<size_t>(height);
  const size_t bound = deflateBound(size);
  if (bound > 0x7FFFFFFF) return png;  // more than one IDAT chunk can hold
  // The file is built in memory that is only touched as far as it goes: the bound is the size of
  // the picture, the file a small part of it.
  constexpr size_t kHeader = 8 + 25 + 8, kTrailer = 4 + 12;
  std::unique_ptr<unsigned char[]> file(new (std::nothrow) unsigned char[kHeader + bound + kTrailer]);
  if (!file) return png;
  unsigned char* p = file.get();
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  p = std::copy(std::begin(kSignature), std::end(kSignature), p);
  p = putBigEndian(p, 13);
  unsigned char* type = p;
  p = std::copy_n("IHDR", 4, p);
  p = putBigEndian(p, static_cast<uint32_t>(width));
  p = putBigEndian(p, static_cast<uint32_t>(height));
  *p++ = 8;  // bits per sample
  *p++ = 6;  // colour type: red, green, blue and alpha
  *p++ = 0;  // deflate
  *p++ = 0;  // adaptive filtering (each row names its filter)
  *p++ = 0;  // not interlaced
  p = endChunk(type, p);
  unsigned char* idatLength = p;
  p += 4;
  type = p;
  p = std::copy_n("IDAT", 4, p);
  unsigned char* deflated = deflateRows(rows, size, rowBytes, p);
  putBigEndian(idatLength, static_cast<uint32_t>(deflated - p));
  p = endChunk(type, deflated);
  p = putBigEndian(p, 0);
  type = p;
  p = std::copy_n("IEND", 4, p);
  p = endChunk(type, p);
  png.assign(file.get(), p);
  return png;
}

}  // namespace render
