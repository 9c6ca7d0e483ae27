// Brings a purged client back from its archive: its folders in every module that had
// one, and its record, its delete mark cleared.
//
// Every archive is hostile until proved otherwise: the whole archive is checked before
// anything is written (the reader's own checks of every header, every entry's place and
// name, sadrzaj.txt against the entries, klijent.dbf through the table engine, the
// client absent from the table and the tree, room on the disk). The folders are then
// extracted under temporary names inside the module folders, compared with the archive,
// and renamed into place only when all are whole; the record is appended last. A
// refusal or a failure changes nothing (what was made is removed again). A restore cut
// short after some renames is recognised by the next restore of the same archive, which
// finishes it when every folder already renamed matches the archive and the others lie
// whole in their temporary folders, and removes temporary folders that no renamed folder
// goes with before it starts again; anything else is refused with what is there.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace delvoka {

class ClientRestore {
 public:
  // Opens the archive and makes every check; nothing is written. Work area 1 must hold
  // the client table, shared.
  explicit ClientRestore(const std::string& archive_path);
  ~ClientRestore();
  ClientRestore(const ClientRestore&) = delete;
  ClientRestore& operator=(const ClientRestore&) = delete;

  // Whether the checks found nothing against the restore.
  bool ready() const;
  // The operator's question (Windows-1250, lines ending in CR LF): the client, the
  // archive and what an earlier restore left, before "Vratiti klijenta?".
  std::string question() const;
  // Carries the restore out when ready; otherwise, or when it fails midway, logs the
  // refusal. The lines for the operator (Windows-1250), each logged too.
  std::vector<std::string> carry_out();
  // Whether carry_out() restored the client.
  bool restored() const;

 private:
  class State;
  std::unique_ptr<State> state_;
};

}  // namespace delvoka
