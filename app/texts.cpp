/*
 * Builds the tool's general texts once, each converted from a UTF-8 literal to Windows-1250, and
 * exposes the table of literals itself. Each WrittenText pairs a Texts member pointer with its
 * literal. build stores each literal's converted form through its pointer. texts keeps the result
 * in a function-local static. written_texts gives the unconverted table to callers that need the
 * literals as written. The static_assert ties the number of table lines to the struct's size.
 */
#include "app/texts.h"

#include <iterator>

#include "delvoka/version.h"
#include "runtime/text/codepage.h"

namespace delvoka {

namespace {

// Lines may come in any order, since each names its member, but every member must appear exactly
// once for the size check to hold. The window caption joins its literal with
// DELVOKA_VERSION_MAJOR_MINOR by adjacent-literal concatenation at compile time, so that macro
// must expand to a string literal. Head and tail pairs are joined around a value such as a client
// number or an error code. Backslashes in table paths are escaped in the source, and texts with CR
// LF pairs break lines in a message box.
constexpr WrittenText written[] = {
    {&Texts::activity_log, "Delvoka.log"},
    {&Texts::run_rule, "-----------------------------------------"},
    {&Texts::start, "Start"},
    {&Texts::station, "Stanica:"},
    {&Texts::user, "Korisnik:"},
    {&Texts::declined, "Odustao od brisanja."},
    {&Texts::cannot_delete_file, "Ne mogu obrisati datoteku:"},
    {&Texts::cannot_delete_folder, "Ne mogu obrisati direktorij:"},
    {&Texts::could_not_remove, "Nisam uspio obrisati "},
    {&Texts::client, "Klijent:"},
    {&Texts::purged, " je pobrisan"},
    {&Texts::error_client, "GRESKA! Klijent:"},
    {&Texts::not_purged, " NIJE pobrisan"},
    {&Texts::marked_total, "Ukupno označeno:"},
    {&Texts::removed_total, " brisano:"},
    {&Texts::end, "End"},
    {&Texts::nothing_marked_log, "Ništa nije označeno."},
    {&Texts::number_out_of_range, "Broj klijenta izvan raspona 0-999: "},
    {&Texts::record_no_longer_client_head, "Zapis "},
    {&Texts::record_no_longer_client_tail, " više nije klijent "},
    {&Texts::record_no_longer_marked, " više nije označen za brisanje"},
    {&Texts::gave_up_waiting, "Odustao od čekanja na zapis klijenta "},
    {&Texts::interrupted_pack_finished, "Dovršeno prekinuto pakiranje baze klijenti.dbf."},
    {&Texts::server_status_unknown_head,
     "Ne mogu pitati Sambu koji SMB klijenti drže bazu otvorenom (smbstatus, greška "},
    {&Texts::server_status_unknown_tail, "); njihov način dijeljenja se ne provjerava."},
    {&Texts::upgrade_log, "Kopiraj.log"},
    {&Texts::backup_failed, "Ne mogu napraviti kopiju datoteke DATA\\KLIJENTI.DBF u DATA\\KLIJENTI.BCK"},
    {&Texts::copy_back_failed, "Ne mogu iskopirati DATA\\KLIJENTI1.DBF u DATA\\KLIJENTI.DBF"},
    {&Texts::copy_by_hand, "Probaj iskopirati ručno."},
    {&Texts::new_version_installed, "Instalirana je nova verzija baze "},
    {&Texts::append_incomplete, "Ne mogu prepisati sve zapise iz DATA\\KLIJENTI.DBF u DATA\\KLIJENTI1.DBF"},
    {&Texts::cannot_find_file, "Ne mogu pronaći datoteku "},
    {&Texts::cannot_open_table, "Ne mogu otvoriti bazu klijenti.dbf"},
    {&Texts::cannot_open_for_pack, "Ne mogu otvoriti bazu klijenti.dbf za pakiranje."},
    {&Texts::cannot_reopen_table, "Ne mogu ponovno otvoriti bazu klijenti.dbf."},
    {&Texts::try_again, "Pokušati ponovno?"},
    {&Texts::other_tree, "Baza u tekućoj mapi nije baza pokraj programa: "},
    {&Texts::help, "Dva puta klikni za označavanje klijenta."},
    {&Texts::confirm_purge_head, "Brisanje podataka!\r\n\r\nPrije brisanja OBAVEZNO napraviti backup."},
    {&Texts::confirm_purge_question, "Nastaviti s brisanjem?"},
    {&Texts::nothing_marked, "Ništa nije označeno"},
    {&Texts::finished, "Završeno."},
    {&Texts::no, "Ne"},
    {&Texts::purge_button, "Briši označene"},
    {&Texts::help_button, "?"},
    {&Texts::window_caption, "Brisanje klijenata v" DELVOKA_VERSION_MAJOR_MINOR},
    {&Texts::restore_command, "Vrati klijenta iz arhive..."},
    {&Texts::restore_title, "Vrati klijenta iz arhive"},
    {&Texts::archive_filter, "Arhive klijenata"},
    {&Texts::restore_question_head, "Vratiti klijenta iz arhive "},
    {&Texts::restore_question_tail, "?"},
    {&Texts::waiting_for_lock, "Čekam da drugi program otpusti klijenta "},
    {&Texts::cancel, "Odustani"},
    {&Texts::purge_in_progress, "Brisanje je u tijeku. Pričekajte kraj."},
    {&Texts::interrupted_pack_blocked,
     "Pakiranje baze klijenti.dbf je prekinuto i nije dovršeno, a bazu drži otvorenu drugi program.\r\n"
     "Zatvorite ostale programe i ponovno pokrenite ovaj program."},
    {&Texts::log_unwritable, "Ne mogu pisati u dnevnik Delvoka.log. Brisanje nije pokrenuto."},
    {&Texts::purge_refused_hidden,
     "Ne vidim koje datoteke drugi programi (npr. Samba) drže otvorene, pa ne smijem brisati ni pakirati. "
     "Pokrenite brisanje kao root ili s ovlastima CAP_SYS_PTRACE i CAP_DAC_READ_SEARCH."},
    {&Texts::purge_refused_network,
     "Podaci su na mrežnom disku: odavde ne vidim programe drugih računala, pa ne smijem brisati ni "
     "pakirati. "
     "Pokrenite brisanje na poslužitelju na kojem su podaci ili Windows inačicom programa."},
    {&Texts::server_status_unknown_purge_tail, "), pa ne smijem brisati ni pakirati."},
    {&Texts::server_status_unknown_exclusive_tail,
     "), pa bazu ne otvaram isključivo (pakiranje, nadogradnja)."},
    {&Texts::unknown_layout, "Nepoznat raspored polja u DATA\\KLIJENTI.DBF; baza nije mijenjana."},
    {&Texts::table_changed_during_upgrade,
     "Drugi program je promijenio DATA\\KLIJENTI.DBF tijekom nadogradnje; baza nije zamijenjena. "
     "Pokrenite program ponovno."},
    {&Texts::tree_not_the_tables,
     "Mapa DATA nije mapa u kojoj je program otvorio bazu klijenti.dbf (zamijenjena je ili premještena). "
     "Brisanje je zaustavljeno; ništa nije obrisano. Ponovno pokrenite program."},
    {&Texts::table_not_the_open_one,
     "Baza DATA\\klijenti.dbf nije baza koju je program otvorio (zamijenjena je). "
     "Brisanje je zaustavljeno; ništa nije obrisano. Ponovno pokrenite program."},
    {&Texts::number_unknown_head, ": broj klijenta \""},
    {&Texts::number_unknown_tail, "\" nije ispravan broj; mape se ne brišu"},
    {&Texts::number_shared_head, ": isti broj klijenta ima i zapis "},
    {&Texts::number_shared_tail, "; mape se ne brišu"},
    {&Texts::zero_folders_cleared, "Brišem mape KL_000 svih modula."},
    {&Texts::zero_folders_kept, "Mape KL_000 se ne brišu: broj 0 ima zapis "},
    {&Texts::awaits_pack, " već je obrisan i čeka pakiranje baze"},
    {&Texts::removal_starts, "Počinjem brisati klijenta:"},
    {&Texts::removal_cut_short, ": brisanje prekinuto, mapa "},
    {&Texts::folder_left_in, " ostala je u: "},
    {&Texts::folder_left_nowhere, " nije ostala ni u jednom modulu"},
    {&Texts::run_interrupted, "Brisanje je prekinuto (Ctrl+C); ostali označeni klijenti nisu obrađeni."},
    {&Texts::log_lost, "Ne mogu pisati u dnevnik Delvoka.log. Brisanje je zaustavljeno."},
    {&Texts::toggle_client_gone_head, "Dok sam čekao, zapis klijenta "},
    {&Texts::toggle_client_gone_tail, " je obrisan ili je dobio drugi broj; oznaka nije promijenjena."},
    {&Texts::purge_refused_namespace,
     "Program radi u zasebnom prostoru procesa (npr. u kontejneru) i ne vidi programe izvan njega, pa ne "
     "smijem brisati ni pakirati. Pokrenite brisanje izravno na računalu na kojem su podaci."},
    {&Texts::reason_read_only, "samo za čitanje"},
    {&Texts::reason_held, "otvorena u drugom programu"},
    {&Texts::reason_twins, "dvije mape istog imena: "},
    {&Texts::twins_and, " i "},
    {&Texts::reason_unreadable, "nije čitljiva"},
    {&Texts::reason_not_a_folder, "nije mapa"},
    {&Texts::reason_special, "posebna datoteka"},
    {&Texts::reason_mount_point, "točka spajanja drugog diska"},
    {&Texts::reason_no_module_folder, "mapa modula ne postoji"},
    {&Texts::reason_record_changed, "zapis više nije taj klijent"},
    {&Texts::reason_number_out_of_range, "broj klijenta izvan raspona 0-999"},
    {&Texts::client_kept_whole, " ostaje netaknut: "},
    {&Texts::plan_goes_head, "Briše se klijenata: "},
    {&Texts::plan_clients, ", mapa: "},
    {&Texts::plan_files, ", datoteka: "},
    {&Texts::plan_blocked_head, "Ostaju netaknuti (ništa se ne briše): "},
    {&Texts::plan_more_blocked, "i još "},
    {&Texts::plan_archive, "Arhiva se sprema u: "},
    {&Texts::purge_not_started, ". Brisanje nije pokrenuto."},
    {&Texts::settings_bad_line, "Neispravan redak u datoteci "},
    {&Texts::settings_line_number, ", redak "},
    {&Texts::settings_unreadable, "Ne mogu pročitati datoteku "},
    {&Texts::archive_folder_unwritable, "Ne mogu pisati u mapu arhive "},
    {&Texts::purged_into_archive, " je pobrisan, arhiva "},
    {&Texts::not_archived, " nije arhiviran: "},
    {&Texts::folders_not_removed, "; mape se ne brišu"},
    {&Texts::archive_unreadable_file, "ne mogu pročitati "},
    {&Texts::archive_disk_full, "disk je pun"},
    {&Texts::archive_not_verified, "provjera arhive nije uspjela"},
    {&Texts::archive_link, "veza ili posebna datoteka "},
    {&Texts::archive_write_failed, "ne mogu pisati arhivu, greška "},
    {&Texts::archive_record_failed, "ne mogu zapisati zapis klijenta (klijent.dbf)"},
    {&Texts::archive_not_restorable, "klijent se iz arhive ne bi mogao vratiti: "},
    {&Texts::file_not_as_archived, "Datoteka nije u arhivi ili je promijenjena nakon arhiviranja: "},
};

// A member of Texts without its line above fails here.
static_assert(sizeof(Texts) == std::size(written) * sizeof(std::string));

// Every member is filled from the table; the size check makes sure no member is left as an empty
// string.
Texts build() {
  Texts converted;
  // text.text is the member pointer; .* applies it to converted, and each literal is converted on
  // its own, so leading and trailing spaces stay as written.
  for (const WrittenText& text : written) converted.*text.text = rt::utf8_to_cp1250(text.utf8);
  return converted;
}

}  // namespace

// The span refers to the constexpr array with static storage, so it stays valid for the program's
// life. It holds the UTF-8 literals, not the converted Windows-1250 texts.
std::span<const WrittenText> written_texts() { return written; }

const Texts& texts() {
  // The static is built on the first call only, and that start is thread-safe since C++11. Every
  // later call returns a reference to the same object.
  static const Texts all = build();
  return all;
}

}  // namespace delvoka
