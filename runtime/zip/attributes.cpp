/*
 * Writes and reads the attribute fields of ZIP entries. Writing puts the MS-DOS host in the
 * made-by field and packs a Unix mode above the DOS bits. Reading, classify first asks
 * link_or_special, which checks the high-half Unix mode, the ASi mode, the DOS reparse and device
 * bits and the PKWARE field length in turn. Only for an ordinary entry does it then check that the
 * attributes agree with whether the name ends in "/", and derive read-only.
 */
#include "runtime/zip/attributes.h"

namespace zip {

namespace {

using namespace format;

// PKWARE's Unix field: times, owner and group (12 bytes), then a link's target or a
// device's numbers, which only links and devices carry.
constexpr std::size_t pkware_unix_fixed = 12;

// ASi's Unix field: CRC (4 bytes), then the mode (2 bytes).
std::optional<std::uint32_t> asi_mode(const std::vector<ExtraField>& extras) {
  const ExtraField* asi = find_extra(extras, extra_asi_unix);
  if (asi == nullptr) return std::nullopt;
  Fields in(asi->data);
  // The CRC is skipped; only the mode is wanted.
  in.u32();
  const std::uint16_t mode = in.u16();
  // A field too short to hold the mode counts as giving none.
  if (in.overrun()) return std::nullopt;
  return mode;
}

// "" when the Unix file type is a plain file, a folder or not given.
std::string unusual_type(std::uint32_t mode, const char* source) {
  const std::uint32_t type = mode & unix_type_mask;
  // Type 0 means the mode carries permissions only.
  if (type == 0 || type == unix_regular || type == unix_directory) return std::string();
  return std::string(source) + (type == unix_link ? ": symbolic link" : ": device, FIFO or socket");
}

EntryNature special(EntryKind kind, std::string why) {
  EntryNature nature;
  nature.kind = kind;
  nature.why = std::move(why);
  return nature;
}

// A link or special entry, when any field says the entry is one.
std::optional<EntryNature> link_or_special(std::uint32_t external, std::optional<std::uint32_t> high_mode,
                                           const std::vector<ExtraField>& extras) {
  // The high-half mode is checked before the ASi one, so when both name an unusual type, its
  // reason is the one reported.
  for (const auto& [mode, source] :
       {std::pair{high_mode, "Unix mode"}, std::pair{asi_mode(extras), "ASi field"}}) {
    if (!mode) continue;
    std::string why = unusual_type(*mode, source);
    // Only the Unix link type makes a link; devices, FIFOs and sockets are special.
    if (!why.empty())
      return special((*mode & unix_type_mask) == unix_link ? EntryKind::link : EntryKind::special, why);
  }
  if ((external & dos_reparse_point) != 0) return special(EntryKind::link, "DOS attributes: reparse point");
  if ((external & dos_device) != 0) return special(EntryKind::special, "DOS attributes: device");
  const ExtraField* pkware = find_extra(extras, extra_pkware_unix);
  // A plain file or folder fills only the fixed 12 bytes, so any more mean a link target or device
  // numbers.
  if (pkware != nullptr && pkware->data.size() > pkware_unix_fixed)
    return special(EntryKind::special, "PKWARE Unix field: link target or device numbers");
  return std::nullopt;
}

}  // namespace

std::uint16_t written_made_by(std::uint16_t version) {
  // The host code goes in the high byte and the version in the low byte.
  return static_cast<std::uint16_t>((host_msdos << 8) | version);
}

std::uint32_t written_attributes(EntryKind kind, bool read_only) {
  const bool folder = kind == EntryKind::folder;
  std::uint32_t mode = folder ? unix_directory | 0755 : unix_regular | 0644;
  // Clearing the write bits turns 0100644 into 0100444 and 040755 into 040555.
  if (read_only) mode &= ~unix_write_bits;
  return (mode << 16) | (folder ? dos_directory : 0) | (read_only ? dos_readonly : 0);
}

EntryNature classify(const HeaderFields& central, const std::vector<ExtraField>& extras, bool folder_name) {
  const std::uint32_t external = central.external_attributes;
  std::optional<std::uint32_t> mode;
  // A high half of zero is taken as no Unix mode at all.
  if ((external >> 16) != 0) mode = external >> 16;
  if (auto odd = link_or_special(external, mode, extras)) {
    // The mode travels with a link or special entry too.
    odd->unix_mode = mode;
    return *odd;
  }

  const std::uint32_t type = mode ? *mode & unix_type_mask : 0;
  const bool folder_attributes = (external & dos_directory) != 0 || type == unix_directory;
  // A name ending in "/" with a regular-file mode is refused; one with no type or no mode passes
  // as a folder.
  if (folder_name && type == unix_regular) return special(EntryKind::special, "file mode on a folder name");
  if (!folder_name && folder_attributes)
    return special(EntryKind::special, "folder attributes on a file name");

  EntryNature nature;
  nature.kind = folder_name ? EntryKind::folder : EntryKind::file;
  nature.unix_mode = mode;
  // Either the DOS read-only bit or a mode with no write bits makes the entry read-only: 0100444
  // does, with or without the DOS bit.
  nature.read_only = (external & dos_readonly) != 0 || (mode && (*mode & unix_write_bits) == 0);
  return nature;
}

}  // namespace zip
