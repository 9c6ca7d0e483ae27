// The ZIP records this module writes and reads, as the format's application note lays
// them out: fixed-size little-endian fields, then variable-length names and extra fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zip::format {

inline constexpr std::uint32_t local_header_signature = 0x04034b50;
inline constexpr std::uint32_t central_header_signature = 0x02014b50;
inline constexpr std::uint32_t end_signature = 0x06054b50;
inline constexpr std::uint32_t zip64_end_signature = 0x06064b50;
inline constexpr std::uint32_t zip64_locator_signature = 0x07064b50;
inline constexpr std::uint32_t data_descriptor_signature = 0x08074b50;

inline constexpr std::size_t local_header_size = 30;
inline constexpr std::size_t central_header_size = 46;
inline constexpr std::size_t end_size = 22;
inline constexpr std::size_t zip64_end_size = 56;
inline constexpr std::size_t zip64_locator_size = 20;
// The end record's comment can hold at most this many bytes.
inline constexpr std::size_t longest_comment = 0xFFFF;

inline constexpr std::uint16_t method_stored = 0;
inline constexpr std::uint16_t method_deflated = 8;
inline constexpr std::uint16_t method_aes = 99;  // WinZip's AES encryption wraps the real method

inline constexpr std::uint16_t flag_encrypted = 1u << 0;
inline constexpr std::uint16_t flag_data_descriptor = 1u << 3;
inline constexpr std::uint16_t flag_strong_encryption = 1u << 6;
inline constexpr std::uint16_t flag_utf8 = 1u << 11;
inline constexpr std::uint16_t flag_masked_headers = 1u << 13;
// Bits 1 and 2 only say how hard deflate tried; a reader may ignore them.
inline constexpr std::uint16_t flags_understood = flag_encrypted | (1u << 1) | (1u << 2) |
                                                  flag_data_descriptor | flag_strong_encryption | flag_utf8 |
                                                  flag_masked_headers;

// "Version needed to extract": 2.0 for deflate and folders, 4.5 for ZIP64.
inline constexpr std::uint16_t version_deflate = 20;
inline constexpr std::uint16_t version_zip64 = 45;

// The high byte of "version made by": how the external attributes are to be read.
inline constexpr std::uint8_t host_msdos = 0;
inline constexpr std::uint8_t host_unix = 3;

inline constexpr std::uint16_t extra_zip64 = 0x0001;
inline constexpr std::uint16_t extra_pkware_unix = 0x000d;
inline constexpr std::uint16_t extra_strong_encryption = 0x0017;
inline constexpr std::uint16_t extra_extended_timestamp = 0x5455;  // "UT"
inline constexpr std::uint16_t extra_asi_unix = 0x756e;            // "nu"

// A 32-bit field holding this value says the real one is in the ZIP64 extra field
// (a 16-bit count: in the ZIP64 end record).
inline constexpr std::uint32_t overflow32 = 0xFFFFFFFF;
inline constexpr std::uint16_t overflow16 = 0xFFFF;

// DOS attribute bits of the external attributes' low byte, and the bits Windows adds.
inline constexpr std::uint32_t dos_readonly = 0x01;
inline constexpr std::uint32_t dos_directory = 0x10;
inline constexpr std::uint32_t dos_device = 0x40;
inline constexpr std::uint32_t dos_reparse_point = 0x400;

// Unix file types and permissions, as the external attributes' high half holds them.
inline constexpr std::uint32_t unix_type_mask = 0170000;
inline constexpr std::uint32_t unix_regular = 0100000;
inline constexpr std::uint32_t unix_directory = 0040000;
inline constexpr std::uint32_t unix_link = 0120000;
inline constexpr std::uint32_t unix_write_bits = 0222;

// Appends little-endian fields to a byte string.
class Bytes {
 public:
  explicit Bytes(std::string& out) : out_(out) {}
  Bytes& u16(std::uint32_t value) { return put(value, 2); }
  Bytes& u32(std::uint64_t value) { return put(value, 4); }
  Bytes& u64(std::uint64_t value) { return put(value, 8); }
  Bytes& text(std::string_view bytes) {
    out_.append(bytes);
    return *this;
  }

 private:
  Bytes& put(std::uint64_t value, int width) {
    for (int n = 0; n < width; ++n) out_.push_back(static_cast<char>((value >> (8 * n)) & 0xFF));
    return *this;
  }
  std::string& out_;
};

// Reads little-endian fields from a span of bytes. Reading past the end gives zeros
// and marks the reader as overrun, so a parser checks once, after its fields.
class Fields {
 public:
  Fields(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
  explicit Fields(std::string_view bytes)
      : Fields(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) {}

  std::uint16_t u16() { return static_cast<std::uint16_t>(get(2)); }
  std::uint32_t u32() { return static_cast<std::uint32_t>(get(4)); }
  std::uint64_t u64() { return get(8); }
  std::string_view text(std::size_t n) {
    if (n > size_ - at_) {
      overrun_ = true;
      at_ = size_;
      return {};
    }
    std::string_view bytes(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return bytes;
  }
  bool overrun() const { return overrun_; }
  std::size_t remaining() const { return size_ - at_; }

 private:
  std::uint64_t get(std::size_t width) {
    if (width > size_ - at_) {
      overrun_ = true;
      at_ = size_;
      return 0;
    }
    std::uint64_t value = 0;
    for (std::size_t n = 0; n < width; ++n) value |= static_cast<std::uint64_t>(data_[at_ + n]) << (8 * n);
    at_ += width;
    return value;
  }
  const unsigned char* data_;
  std::size_t size_;
  std::size_t at_ = 0;
  bool overrun_ = false;
};

}  // namespace zip::format
