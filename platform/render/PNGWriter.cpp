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
  BitWriter(unsigned char* out, uint64_t bits, int count) : out_(out), bits_(bits), count_(count) {}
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
  // Where the next whole word goes, and the bits that wait for it.
  unsigned char* end() const { return out_; }
  uint64_t pendingBits() const { return bits_; }
  int pendingCount() const { return count_; }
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
  uint64_t bits_;
  int count_;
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

// Codes `size` bytes from `data` on; matches may refer to the `lookBack` bytes before `data`.
void codeBytes(const unsigned char* data, size_t size, size_t lookBack, size_t rowBytes, BitWriter& bits) {
  const Tables& t = tables();
  const Code left = distanceCode(4);
  const bool useAbove = rowBytes <= kMaxDistance;
  const Code above = useAbove ? distanceCode(rowBytes) : Code{};
  size_t i = 0;
  while (i < size) {
    const size_t limit = std::min(kMaxMatch, size - i);
    size_t best = 0;
    const Code* distance = nullptr;
    if (useAbove && i + lookBack >= rowBytes) {
      best = matchLength(data + i, data + i - rowBytes, limit);
      distance = &above;
    }
    if (best < limit && i + lookBack >= 4) {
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
}

// Room for the codes of `size` bytes: every byte a literal of at most nine bits, and a word.
size_t codeBound(size_t size) { return size + size / 8 + 8; }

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
  PNGStream png(width, height);
  png.addRows(rows, height);
  return png.finish();
}

PNGStream::PNGStream(int width, int height) : width_(width), height_(height) {
  if (width <= 0 || height <= 0 || pngRowBytes(width) > 0x7FFFFFFF / static_cast<size_t>(height)) {
    width_ = height_ = 0;
    return;
  }
  reserve(64 * 1024);
  if (!file_) return;
  unsigned char* p = file_.get();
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
  idatStart_ = static_cast<size_t>(p - file_.get());
  p += 4;  // the length, once known
  p = std::copy_n("IDAT", 4, p);
  *p++ = 0x78;  // deflate, 32 KB window
  *p++ = 0x01;  // no dictionary, fastest; makes the header a multiple of 31
  size_ = static_cast<size_t>(p - file_.get());
  bits_ = 0b011;  // one block, the last, with the fixed codes
  bitCount_ = 3;
}

PNGStream::~PNGStream() = default;

// Room for `more` bytes past the end; the memory is only touched as far as it is written.
void PNGStream::reserve(size_t more) {
  if (size_ + more <= capacity_) return;
  const size_t capacity = std::max(size_ + more, capacity_ * 2);
  std::unique_ptr<unsigned char[]> grown(new (std::nothrow) unsigned char[capacity]);
  if (grown && size_ > 0) std::memcpy(grown.get(), file_.get(), size_);
  file_ = std::move(grown);
  capacity_ = file_ ? capacity : 0;
  if (!file_) width_ = height_ = 0;  // out of memory: the stream gives nothing
}

void PNGStream::addRows(const unsigned char* rows, int count) {
  count = std::min(count, height_ - rowsAdded_);
  if (count <= 0) return;
  const size_t rowBytes = pngRowBytes(width_);
  const size_t size = rowBytes * static_cast<size_t>(count);
  reserve(codeBound(size));
  if (!file_) return;
  BitWriter bits(file_.get() + size_, bits_, bitCount_);
  codeBytes(rows, size, rowsAdded_ > 0 ? rowBytes : 0, rowBytes, bits);
  size_ = static_cast<size_t>(bits.end() - file_.get());
  bits_ = bits.pendingBits();
  bitCount_ = bits.pendingCount();
  adler_ = libdeflate_adler32(adler_, rows, size);
  rowsAdded_ += count;
}

std::vector<unsigned char> PNGStream::finish() {
  std::vector<unsigned char> png;
  if (!file_ || rowsAdded_ < height_ || height_ == 0) return png;
  reserve(8 + 4 + 4 + 12);
  if (!file_) return png;
  BitWriter bits(file_.get() + size_, bits_, bitCount_);
  const Code& end = tables().endOfBlock;
  bits.put(end.bits, end.length);
  unsigned char* p = bits.finish();
  p = putBigEndian(p, adler_);
  unsigned char* idat = file_.get() + idatStart_;
  putBigEndian(idat, static_cast<uint32_t>(p - (idat + 8)));
  p = endChunk(idat + 4, p);
  p = putBigEndian(p, 0);
  unsigned char* type = p;
  p = std::copy_n("IEND", 4, p);
  p = endChunk(type, p);
  png.assign(file_.get(), p);
  return png;
}

}  // namespace render
