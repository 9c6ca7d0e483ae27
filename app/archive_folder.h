// The archive folder before a purge run asks its question: made when missing and shown
// to take a file, so that a run never starts that could not archive its first client.
#pragma once

#include <string>

#include "app/archive_settings.h"

namespace delvoka {

struct ArchivePreparation {
  bool enabled = false;
  std::string folder;   // as the tool spells it; empty while archiving is off
  std::string refusal;  // why the run must not start (Windows-1250); empty when it may
};

// Reads the settings and, with archiving on and `make_ready`, makes the folder when it
// is missing (its parent must exist) and writes and removes a small file in it. Without
// `make_ready` (the dry run) only the settings are read: nothing is created.
ArchivePreparation prepare_archive_folder(bool make_ready);

}  // namespace delvoka
