/*
 * Builds the restore's texts once, each converted from a UTF-8 literal to Windows-1250. One table
 * pairs each RestoreTexts member pointer with its literal. build walks that table and stores each
 * converted literal through its pointer. restore_texts keeps the result in a function-local static
 * built on the first call. The static_assert ties the table's length to the struct's size, so a
 * member missing from the table stops the build.
 */
#include "app/restore_texts.h"

#include <iterator>

#include "runtime/text/codepage.h"

namespace delvoka {

namespace {

// A pointer to a member lets one loop fill any std::string field of RestoreTexts without naming
// it.
struct Written {
  std::string RestoreTexts::*text;
  const char* utf8;
};

// Lines may come in any order because each names its own member; the size check counts lines, so
// every member must appear exactly once. Head and tail pairs are joined around values such as a
// byte count or a path, and the texts with CR LF pairs break lines in a message box.
constexpr Written written[] = {
    {&RestoreTexts::restored, " je vraćen iz arhive "},
    {&RestoreTexts::refused_head, "Arhiva "},
    {&RestoreTexts::refused_tail, " nije vraćena (ništa nije promijenjeno): "},
    {&RestoreTexts::question_head, "Vraćanje klijenta iz arhive!\r\n\r\n"},
    {&RestoreTexts::question_tail, "Vratiti klijenta?"},
    {&RestoreTexts::declined, "Odustao od vraćanja klijenta."},
    {&RestoreTexts::rolled_back,
     "Uklonjene su privremene mape prekinutog vraćanja; vraćanje počinje ispočetka."},
    {&RestoreTexts::finishing, "Dovršavam prekinuto vraćanje: mape koje su već vraćene jednake su arhivi."},
    {&RestoreTexts::cannot_open, "ne mogu otvoriti datoteku, greška "},
    {&RestoreTexts::not_readable, "arhiva nije ispravna: "},
    {&RestoreTexts::entry_not_allowed, "stavka izvan mapa klijenta: "},
    {&RestoreTexts::entry_hazard, "nedopušteno ime stavke: "},
    {&RestoreTexts::unknown_module, "nepoznat modul: "},
    {&RestoreTexts::other_client, "mapa drugog klijenta: "},
    {&RestoreTexts::case_twin, "dvije stavke istog imena: "},
    {&RestoreTexts::duplicate, "stavka se ponavlja: "},
    {&RestoreTexts::file_and_folder, "isto ime za datoteku i mapu: "},
    {&RestoreTexts::windows_name, "ime koje Windows ne može imati: "},
    {&RestoreTexts::special_entry, "poveznica ili posebna datoteka: "},
    {&RestoreTexts::missing_part, "u arhivi nema "},
    {&RestoreTexts::part_too_large, "prevelika stavka: "},
    {&RestoreTexts::contents_bad, "sadrzaj.txt nije ispravan: "},
    {&RestoreTexts::contents_missing, "datoteka iz sadrzaj.txt nije u arhivi: "},
    {&RestoreTexts::contents_differs, "veličina ili CRC razlikuju se od sadrzaj.txt: "},
    {&RestoreTexts::contents_unlisted, "datoteka nije navedena u sadrzaj.txt: "},
    {&RestoreTexts::record_bad, "klijent.dbf nije ispravna baza: "},
    {&RestoreTexts::record_count, "klijent.dbf ne sadrži točno jedan zapis"},
    {&RestoreTexts::record_layout, "klijent.dbf nema raspored polja baze klijenti.dbf"},
    {&RestoreTexts::record_number, "broj klijenta u klijent.dbf nije broj klijenta arhive"},
    {&RestoreTexts::record_deleted, "zapis u klijent.dbf je obrisan"},
    {&RestoreTexts::no_space_head, "nema dovoljno mjesta na disku: treba "},
    {&RestoreTexts::no_space_tail, " bajtova, slobodno "},
    {&RestoreTexts::live_record, "klijent s tim brojem postoji u bazi, zapis "},
    {&RestoreTexts::folder_exists, "mapa klijenta već postoji: "},
    {&RestoreTexts::no_module_folder, "mapa modula ne postoji: "},
    {&RestoreTexts::no_data_tree, "mapa DATA nije mapa baze klijenti.dbf"},
    {&RestoreTexts::write_failed, "ne mogu pisati "},
    {&RestoreTexts::verify_failed, "zapisano se razlikuje od arhive: "},
    {&RestoreTexts::append_failed, "ne mogu dodati zapis u bazu klijenti.dbf; privremene mape su uklonjene"},
    {&RestoreTexts::left_head, "prekinuto vraćanje se ne može dovršiti; zatečeno je: "},
    {&RestoreTexts::left_renamed, "vraćena mapa "},
    {&RestoreTexts::left_renamed_differs, " (razlikuje se od arhive)"},
    {&RestoreTexts::left_temporary, "privremena mapa "},
    {&RestoreTexts::left_temporary_incomplete, " (nepotpuna)"},
    {&RestoreTexts::left_missing, "nema mape u modulu "},
    {&RestoreTexts::and_, "; "},
    {&RestoreTexts::archives_head, "arhive: broj, datoteka, datum, bajtova"},
    {&RestoreTexts::archives_none, "nema arhiva u mapi "},
    {&RestoreTexts::archives_folder_missing, "mapa arhive ne postoji: "},
};

// A member of RestoreTexts without its line above fails here.
static_assert(sizeof(RestoreTexts) == std::size(written) * sizeof(std::string));

// Each literal is converted on its own; nothing is joined here, so spaces at the ends of literals
// are kept exactly.
RestoreTexts build() {
  RestoreTexts converted;
  // text.text is the member pointer; .* applies it to converted to reach that member.
  for (const Written& text : written) converted.*text.text = rt::utf8_to_cp1250(text.utf8);
  return converted;
}

}  // namespace

const RestoreTexts& restore_texts() {
  // The static is built on the first call only, and that start is thread-safe since C++11. Later
  // calls return the same object, so the reference stays valid until the program ends.
  static const RestoreTexts all = build();
  return all;
}

}  // namespace delvoka
