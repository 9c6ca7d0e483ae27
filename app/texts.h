// Every text the tool writes to its logs or shows the operator, as Windows-1250 bytes.
// The source spells them in UTF-8, in one table; they are converted once, on first use.
#pragma once

#include <span>
#include <string>

namespace delvoka {

struct Texts {
  // Activity log "Delvoka.log"
  std::string activity_log;
  std::string run_rule;
  std::string start;
  std::string station;
  std::string user;
  std::string declined;
  std::string cannot_delete_file;
  std::string cannot_delete_folder;
  std::string could_not_remove;
  std::string client;
  std::string purged;
  std::string error_client;
  std::string not_purged;
  std::string marked_total;
  std::string removed_total;
  std::string end;
  std::string nothing_marked_log;
  std::string number_out_of_range;
  std::string record_no_longer_client_head;
  std::string record_no_longer_client_tail;
  std::string record_no_longer_marked;
  std::string gave_up_waiting;
  std::string interrupted_pack_finished;
  std::string server_status_unknown_head;
  std::string server_status_unknown_tail;
  // Upgrade log "Kopiraj.log"
  std::string upgrade_log;
  std::string backup_failed;
  std::string copy_back_failed;
  std::string copy_by_hand;
  std::string new_version_installed;
  std::string append_incomplete;
  // Shown to the operator
  std::string cannot_find_file;
  std::string cannot_open_table;
  std::string cannot_open_for_pack;
  std::string cannot_reopen_table;
  std::string try_again;
  std::string other_tree;
  std::string help;
  std::string confirm_purge_head;
  std::string confirm_purge_question;
  std::string nothing_marked;
  std::string finished;
  std::string no;
  std::string purge_button;
  std::string help_button;
  std::string window_caption;
  // The window's restore command
  std::string restore_command;
  std::string restore_title;
  std::string archive_filter;
  std::string restore_question_head;
  std::string restore_question_tail;
  std::string waiting_for_lock;
  std::string cancel;
  std::string purge_in_progress;
  std::string interrupted_pack_blocked;
  std::string log_unwritable;
  std::string purge_refused_hidden;
  std::string purge_refused_network;
  // Samba's status unread: the purge run and the exclusive opens are refused
  std::string server_status_unknown_purge_tail;
  std::string server_status_unknown_exclusive_tail;
  // Upgrade log "Kopiraj.log"
  std::string unknown_layout;
  std::string table_changed_during_upgrade;
  // Purge run: the tree it works in, the records it meets, and how it ends
  std::string tree_not_the_tables;
  std::string table_not_the_open_one;
  std::string number_unknown_head;
  std::string number_unknown_tail;
  std::string number_shared_head;
  std::string number_shared_tail;
  std::string zero_folders_cleared;
  std::string zero_folders_kept;
  std::string awaits_pack;
  std::string removal_starts;
  std::string removal_cut_short;
  std::string folder_left_in;
  std::string folder_left_nowhere;
  std::string run_interrupted;
  std::string log_lost;
  // Toggle
  std::string toggle_client_gone_head;
  std::string toggle_client_gone_tail;
  std::string purge_refused_namespace;
  // The plan of a purge run: what goes, and why a client stays whole
  std::string reason_read_only;
  std::string reason_held;
  std::string reason_twins;
  std::string twins_and;
  std::string reason_unreadable;
  std::string reason_not_a_folder;
  std::string reason_special;
  std::string reason_mount_point;
  std::string reason_no_module_folder;
  std::string reason_record_changed;
  std::string reason_number_out_of_range;
  std::string client_kept_whole;
  std::string plan_goes_head;
  std::string plan_clients;
  std::string plan_files;
  std::string plan_blocked_head;
  std::string plan_more_blocked;
  // The archive a purge writes of every client, and its settings
  std::string plan_archive;
  std::string purge_not_started;
  std::string settings_bad_line;
  std::string settings_line_number;
  std::string settings_unreadable;
  std::string archive_folder_unwritable;
  std::string purged_into_archive;
  std::string not_archived;
  std::string folders_not_removed;
  std::string archive_unreadable_file;
  std::string archive_disk_full;
  std::string archive_not_verified;
  std::string archive_link;
  std::string archive_write_failed;
  std::string archive_record_failed;
  std::string archive_not_restorable;
  std::string file_not_as_archived;
};

const Texts& texts();

// A text as the source writes it, in UTF-8, and the member of Texts it becomes.
struct WrittenText {
  std::string Texts::*text;
  const char* utf8;
};
// Every text, each once: texts() is converted from this table and nothing else.
std::span<const WrittenText> written_texts();

}  // namespace delvoka
