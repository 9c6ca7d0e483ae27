// Every text the restore of a client from its archive writes to the log or shows the
// operator, as Windows-1250 bytes. The source spells them in UTF-8, in one table.
#pragma once

#include <string>

namespace delvoka {

struct RestoreTexts {
  // The outcome, in the activity log and on the terminal
  std::string restored;       // "Klijent:5 Peti" + this + archive name
  std::string refused_head;   // "Arhiva X" ...
  std::string refused_tail;   // ... " nije vraćena: " + reason
  std::string question_head;  // before the client and the archive
  std::string question_tail;  // "Vratiti klijenta?"
  std::string declined;
  std::string rolled_back;  // temporary folders of an earlier restore removed
  std::string finishing;    // an earlier restore is finished
  // Why an archive is refused
  std::string cannot_open;        // + code
  std::string not_readable;       // the reader's refusal follows
  std::string entry_not_allowed;  // + entry: outside every module's client folder
  std::string entry_hazard;       // + entry + ": " + hazards
  std::string unknown_module;     // + entry
  std::string other_client;       // + entry
  std::string case_twin;          // + entry + and + entry
  std::string duplicate;          // + entry
  std::string file_and_folder;    // + entry
  std::string windows_name;       // + entry
  std::string special_entry;      // + entry + ": " + why
  std::string missing_part;       // + sadrzaj.txt or klijent.dbf
  std::string part_too_large;     // + entry
  std::string contents_bad;       // + parse error
  std::string contents_missing;   // + entry listed but absent
  std::string contents_differs;   // + entry whose size or CRC differs
  std::string contents_unlisted;  // + entry not listed
  std::string record_bad;         // klijent.dbf not a table the engine reads
  std::string record_count;       // not one record
  std::string record_layout;      // not the client table's layout
  std::string record_number;      // its number is not the archive's client
  std::string record_deleted;
  std::string no_space_head;     // + bytes needed
  std::string no_space_tail;     // + bytes free
  std::string live_record;       // + record number
  std::string folder_exists;     // + path
  std::string no_module_folder;  // + module
  std::string no_data_tree;
  std::string write_failed;   // + path + code
  std::string verify_failed;  // + path
  std::string append_failed;
  std::string left_head;     // an interrupted restore that cannot be finished
  std::string left_renamed;  // + path: a KL_nnn folder
  std::string left_renamed_differs;
  std::string left_temporary;  // + path: a temporary folder
  std::string left_temporary_incomplete;
  std::string left_missing;  // + module: neither
  std::string and_;
  // --archives
  std::string archives_head;
  std::string archives_none;  // + folder
  std::string archives_folder_missing;
};

const RestoreTexts& restore_texts();

}  // namespace delvoka
