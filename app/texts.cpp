#include "app/texts.h"

#include "runtime/text/codepage.h"

namespace delvoka {

namespace {

std::string w(const char* utf8) { return rt::utf8_to_cp1250(utf8); }

Texts build() {
  Texts t;
  t.activity_log = "Delvoka.log";
  t.run_rule = std::string(41, '-');
  t.start = "Start";
  t.station = "Stanica:";
  t.user = "Korisnik:";
  t.declined = "Odustao od brisanja.";
  t.cannot_delete_file = "Ne mogu obrisati datoteku:";
  t.cannot_delete_folder = "Ne mogu obrisati direktorij:";
  t.could_not_remove = "Nisam uspio obrisati ";
  t.client = "Klijent:";
  t.purged = " je pobrisan";
  t.error_client = "GRESKA! Klijent:";
  t.not_purged = " NIJE pobrisan";
  t.marked_total = w("Ukupno označeno:");
  t.removed_total = " brisano:";
  t.end = "End";
  t.nothing_marked_log = w("Ništa nije označeno.");
  t.number_out_of_range = "Broj klijenta izvan raspona 0-999: ";
  t.record_no_longer_client_head = "Zapis ";
  t.record_no_longer_client_tail = w(" više nije klijent ");
  t.record_no_longer_marked = w(" više nije označen za brisanje");
  t.gave_up_waiting = w("Odustao od čekanja na zapis klijenta ");
  t.interrupted_pack_finished = w("Dovršeno prekinuto pakiranje baze klijenti.dbf.");
  t.server_status_unknown_head =
      w("Ne mogu pitati Sambu koji SMB klijenti drže bazu otvorenom (smbstatus, greška ");
  t.server_status_unknown_tail = w("); njihov način dijeljenja se ne provjerava.");
  t.upgrade_log = "Kopiraj.log";
  t.backup_failed = "Ne mogu napraviti kopiju datoteke DATA\\KLIJENTI.DBF u DATA\\KLIJENTI.BCK";
  t.copy_back_failed = "Ne mogu iskopirati DATA\\KLIJENTI1.DBF u DATA\\KLIJENTI.DBF";
  t.copy_by_hand = w("Probaj iskopirati ručno.");
  t.new_version_installed = "Instalirana je nova verzija baze ";
  t.append_incomplete = "Ne mogu prepisati sve zapise iz DATA\\KLIJENTI.DBF u DATA\\KLIJENTI1.DBF";
  t.cannot_find_file = w("Ne mogu pronaći datoteku ");
  t.cannot_open_table = "Ne mogu otvoriti bazu klijenti.dbf";
  t.cannot_open_for_pack = "Ne mogu otvoriti bazu klijenti.dbf za pakiranje.";
  t.cannot_reopen_table = "Ne mogu ponovno otvoriti bazu klijenti.dbf.";
  t.try_again = w("Pokušati ponovno?");
  t.other_tree = w("Baza u tekućoj mapi nije baza pokraj programa: ");
  t.help = w("Dva puta klikni za označavanje klijenta.");
  t.confirm_purge =
      "Brisanje podataka!\r\n\r\nPrije brisanja OBAVEZNO napraviti backup.\r\n\r\nNastaviti s brisanjem?";
  t.nothing_marked = w("Ništa nije označeno");
  t.finished = w("Završeno.");
  t.no = "Ne";
  t.purge_button = w("Briši označene");
  t.help_button = "?";
  t.window_caption = "Brisanje klijenata v1.1";
  t.waiting_for_lock = w("Čekam da drugi program otpusti klijenta ");
  t.cancel = "Odustani";
  t.purge_in_progress = w("Brisanje je u tijeku. Pričekajte kraj.");
  t.interrupted_pack_blocked =
      w("Pakiranje baze klijenti.dbf je prekinuto i nije dovršeno, a bazu drži otvorenu drugi program.\r\n"
        "Zatvorite ostale programe i ponovno pokrenite ovaj program.");
  t.log_unwritable = "Ne mogu pisati u dnevnik Delvoka.log. Brisanje nije pokrenuto.";
  t.purge_refused_hidden =
      w("Ne vidim koje datoteke drugi programi (npr. Samba) drže otvorene, pa ne smijem brisati ni pakirati. "
        "Pokrenite brisanje kao root ili s ovlastima CAP_SYS_PTRACE i CAP_DAC_READ_SEARCH.");
  t.purge_refused_network =
      w("Podaci su na mrežnom disku: odavde ne vidim programe drugih računala, pa ne smijem brisati ni "
        "pakirati. "
        "Pokrenite brisanje na poslužitelju na kojem su podaci ili Windows inačicom programa.");
  t.server_status_unknown_purge_tail = w("), pa ne smijem brisati ni pakirati.");
  t.server_status_unknown_exclusive_tail = w("), pa bazu ne otvaram isključivo (pakiranje, nadogradnja).");
  t.unknown_layout = w("Nepoznat raspored polja u DATA\\KLIJENTI.DBF; baza nije mijenjana.");
  t.table_changed_during_upgrade =
      w("Drugi program je promijenio DATA\\KLIJENTI.DBF tijekom nadogradnje; baza nije zamijenjena. "
        "Pokrenite program ponovno.");
  t.tree_not_the_tables =
      w("Mapa DATA nije mapa u kojoj je program otvorio bazu klijenti.dbf (zamijenjena je ili premještena). "
        "Brisanje je zaustavljeno; ništa nije obrisano. Ponovno pokrenite program.");
  t.table_not_the_open_one =
      w("Baza DATA\\klijenti.dbf nije baza koju je program otvorio (zamijenjena je). "
        "Brisanje je zaustavljeno; ništa nije obrisano. Ponovno pokrenite program.");
  t.number_unknown_head = w(": broj klijenta \"");
  t.number_unknown_tail = w("\" nije ispravan broj; mape se ne brišu");
  t.number_shared_head = w(": isti broj klijenta ima i zapis ");
  t.number_shared_tail = w("; mape se ne brišu");
  t.zero_folders_cleared = w("Brišem mape KL_000 svih modula.");
  t.zero_folders_kept = w("Mape KL_000 se ne brišu: broj 0 ima zapis ");
  t.awaits_pack = w(" već je obrisan i čeka pakiranje baze");
  t.removal_starts = w("Počinjem brisati klijenta:");
  t.removal_cut_short = w(": brisanje prekinuto, mapa ");
  t.folder_left_in = w(" ostala je u: ");
  t.folder_left_nowhere = w(" nije ostala ni u jednom modulu");
  t.run_interrupted = w("Brisanje je prekinuto (Ctrl+C); ostali označeni klijenti nisu obrađeni.");
  t.log_lost = "Ne mogu pisati u dnevnik Delvoka.log. Brisanje je zaustavljeno.";
  t.toggle_client_gone_head = w("Dok sam čekao, zapis klijenta ");
  t.toggle_client_gone_tail = w(" je obrisan ili je dobio drugi broj; oznaka nije promijenjena.");
  t.purge_refused_namespace =
      w("Program radi u zasebnom prostoru procesa (npr. u kontejneru) i ne vidi programe izvan njega, pa ne "
        "smijem brisati ni pakirati. Pokrenite brisanje izravno na računalu na kojem su podaci.");
  return t;
}

}  // namespace

const Texts& texts() {
  static const Texts all = build();
  return all;
}

}  // namespace delvoka
