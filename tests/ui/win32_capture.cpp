/*
 * Turns a window's on-screen pixels into a Picture, and a Picture into a PNG file written without
 * a compression library. capture_window copies the window through a memory DC into a top-down
 * 32-bit DIB section and keeps each pixel's low 24 bits. save_png lays the pixels out as filtered
 * RGB rows, wraps them in a zlib stream of stored blocks, and frames that in IHDR, IDAT and IEND
 * chunks, each closed by a CRC-32.
 */
#include "tests/ui/win32_capture.h"

#include <array>
#include <cstdio>

namespace ui_testing {

namespace {

// The table is built once, on the first call, as a function-local static, and each entry is one
// byte value run through eight shift steps.
const std::array<std::uint32_t, 256>& crc_table() {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> made{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      made[n] = c;
    }
    return made;
  }();
  return table;
}

std::uint32_t crc32(const std::string& bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) c = crc_table()[(c ^ byte) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void put32(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// A chunk is its data length, then the type and data, then the CRC taken over the type and data
// together.
void chunk(std::string& out, const char* type, const std::string& data) {
  put32(out, static_cast<std::uint32_t>(data.size()));
  const std::string typed = type + data;
  out += typed;
  put32(out, crc32(typed));
}

// A zlib stream of stored (uncompressed) blocks: a review picture needs no compression.
std::string zlib_stored(const std::string& raw) {
  // Every block is stored whole, at most 65535 bytes each. The do-while writes one final empty
  // block even for empty input, and 70000 bytes become blocks of 65535 and 4465.
  std::string out("\x78\x01", 2);
  std::size_t at = 0;
  do {
    const std::size_t length = std::min<std::size_t>(raw.size() - at, 65535);
    const bool last = at + length == raw.size();
    // The final-block flag comes first, then LEN low byte first, then its ones' complement.
    out += static_cast<char>(last ? 1 : 0);
    out += static_cast<char>(length & 0xFF);
    out += static_cast<char>(length >> 8);
    out += static_cast<char>(~length & 0xFF);
    out += static_cast<char>((~length >> 8) & 0xFF);
    out.append(raw, at, length);
    at += length;
  } while (at < raw.size());
  // The Adler-32 of the uncompressed bytes closes the stream, big-endian.
  std::uint32_t a = 1, b = 0;
  for (unsigned char byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  put32(out, (b << 16) | a);
  return out;
}

}  // namespace

Picture capture_window(HWND window) {
  RECT outer;
  GetWindowRect(window, &outer);
  Picture picture;
  picture.width = outer.right - outer.left;
  picture.height = outer.bottom - outer.top;
  HDC source = GetWindowDC(window);
  HDC copy = CreateCompatibleDC(source);
  BITMAPINFO shape{};
  shape.bmiHeader.biSize = sizeof shape.bmiHeader;
  shape.bmiHeader.biWidth = picture.width;
  shape.bmiHeader.biHeight = -picture.height;  // top-down
  shape.bmiHeader.biPlanes = 1;
  shape.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP canvas = CreateDIBSection(copy, &shape, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ previous = SelectObject(copy, canvas);
  BitBlt(copy, 0, 0, picture.width, picture.height, source, 0, 0, SRCCOPY);
  // Finishes the BitBlt before the DIB's memory is read.
  GdiFlush();
  const auto* pixels = static_cast<const std::uint32_t*>(bits);
  picture.pixels.assign(pixels, pixels + static_cast<std::size_t>(picture.width) * picture.height);
  // Drops the unused top byte so that pixels compare as 0xRRGGBB.
  for (std::uint32_t& pixel : picture.pixels) pixel &= 0xFFFFFF;
  SelectObject(copy, previous);
  DeleteObject(canvas);
  DeleteDC(copy);
  ReleaseDC(window, source);
  return picture;
}

bool save_png(const Picture& picture, const std::string& path) {
  std::string header;
  put32(header, static_cast<std::uint32_t>(picture.width));
  put32(header, static_cast<std::uint32_t>(picture.height));
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, no interlace
  std::string raw;
  // Each row is a filter byte plus three bytes a pixel. A 407 by 54 banner gives 54 × 1222 = 65988
  // bytes, which is two stored blocks.
  for (int y = 0; y < picture.height; ++y) {
    raw += '\0';  // no filter
    for (int x = 0; x < picture.width; ++x) {
      const std::uint32_t pixel = picture.at(x, y);
      raw += static_cast<char>((pixel >> 16) & 0xFF);
      raw += static_cast<char>((pixel >> 8) & 0xFF);
      raw += static_cast<char>(pixel & 0xFF);
    }
  }
  std::string png("\x89PNG\r\n\x1a\n", 8);
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", zlib_stored(raw));
  chunk(png, "IEND", std::string());
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  // fclose runs even after a short write, and a failed close also counts as not written.
  return std::fclose(file) == 0 && written;
}

}  // namespace ui_testing
