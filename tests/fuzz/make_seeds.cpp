// Writes the fuzz target's seed corpus: small real tables of the kinds the engine
// reads, made by the engine itself on a fixed clock so that the bytes come out the same
// on every run. Usage: make_seeds FOLDER
#include <cstdio>
#include <string>
#include <vector>

#include "engine/db.h"
#include "runtime/error/error.h"
#include "runtime/os/os.h"

namespace {

// Only local_now is overridden, on a wrapper built around os::native_platform(); main installs it
// for the whole run, so every table and variant is written under this one moment.
class FixedClock final : public os::PlatformWrapper {
 public:
  FixedClock() : os::PlatformWrapper(os::native_platform()) {}
  os::LocalDateTime local_now() override { return {2015, 3, 5, 14, 7, 9, 0}; }
};

// One column as the four-element array DBCREATE takes: name, type letter, length and decimals,
// with decimals 0 unless given.
rt::Value field(const char* name, const char* type, int length, int decimals = 0) {
  return rt::Value(rt::Array{rt::Value(name), rt::Value(type), rt::Value(length), rt::Value(decimals)});
}

rt::Value layout(std::vector<rt::Value> fields) { return rt::Value(rt::Array(fields.begin(), fields.end())); }

// With the logical BRISATI column the layout has 9 fields, without it 8; fill_client checks FCOUNT
// before it writes field 9.
rt::Value client_layout(bool with_mark) {
  std::vector<rt::Value> fields{field("BROJ", "N", 4),     field("DATUM", "D", 8), field("NAZIV", "C", 35),
                                field("ADRESA", "C", 35),  field("ZIRO", "C", 35), field("NAZIV1", "C", 35),
                                field("TELEFON", "C", 35), field("GRUPA", "C", 20)};
  if (with_mark) fields.push_back(field("BRISATI", "L", 1));
  return layout(fields);
}

// Creates a table, opens it exclusively in area 1 and appends `records` records, each
// filled by `fill` with its number; every third one is deleted when asked.
bool make_table(const std::string& path, const rt::Value& structure, int records,
                void (*fill)(long long record), bool delete_some) {
  if (!db::DBCREATE(path, structure)) return false;
  db::DBSELECTAREA(1);
  // Opened exclusively in area 1 each time; the DBCLOSEALL below frees the area for the next seed.
  if (!db::DBUSEAREA(false, {}, path, std::string("SEED"), false)) return false;
  for (long long r = 1; r <= records; ++r) {
    if (!db::DBAPPEND()) return false;
    fill(r);
    // r % 3 == 2 picks records 2, 5, 8 and so on: of the 6 records of klijenti.dbf, 2 and 5 end up
    // deleted and 4 stay live.
    if (delete_some && r % 3 == 2) db::DBDELETE();
  }
  db::DBCLOSEALL();
  return true;
}

void fill_client(long long r) {
  // BROJ is r * 7 at width 4, 7 to 42 for six clients. The month cycles 1 to 12 and the day 1 to
  // 28, so every date exists: r = 6 gives 7 July 2014. Fields 5, 6 and 8 stay blank.
  db::FIELDPUT(1, rt::Value(rt::Number::integer(r * 7, 4)));
  db::FIELDPUT(
      2, rt::Value(rt::Date::from_ymd(2014, static_cast<int>(r % 12) + 1, static_cast<int>(r % 28) + 1)));
  db::FIELDPUT(3, rt::Value("Klijent " + std::to_string(r) + " d.o.o."));
  db::FIELDPUT(4, rt::Value("Ulica " + std::to_string(r)));
  db::FIELDPUT(7, rt::Value("01/234-56" + std::to_string(r)));
  if (db::FCOUNT() >= 9) db::FIELDPUT(9, rt::Value(r % 2 == 0));
}

void fill_numbers(long long r) {
  // CELI gets r - 2, so the first two records hold -1 and 0. RAZLOMAK's r / 3.0 at 6 decimals is a
  // fraction with no exact form, 0.333333 for r = 1.
  db::FIELDPUT(1, rt::Value(rt::Number::integer(r - 2, 6)));
  db::FIELDPUT(2, rt::Value(rt::Number::real(static_cast<double>(r) * 1.25, 10, 2)));
  db::FIELDPUT(3, rt::Value(rt::Number::integer(r * 1000, 11)));
  db::FIELDPUT(4, rt::Value(rt::Number::real(static_cast<double>(r) / 3.0, 20, 6)));
  db::FIELDPUT(5, rt::Value(r % 2 == 1));
}

void fill_binary(long long r) {
  // Fields 6, 7 and 9 are never written here; DAN runs from 1 January 2001 for r = 1.
  db::FIELDPUT(1, rt::Value(rt::Number::integer(r * 100, 4)));
  db::FIELDPUT(2, rt::Value(rt::Number::integer(r, 2)));
  db::FIELDPUT(3, rt::Value(rt::Number::real(static_cast<double>(r) * 0.5, 20, 3)));
  db::FIELDPUT(4, rt::Value(rt::Number::real(static_cast<double>(r) + 0.25, 20, 4)));
  db::FIELDPUT(5, rt::Value(rt::Date::from_ymd(2000 + static_cast<int>(r), 1, 1)));
  db::FIELDPUT(8, rt::Value("v" + std::to_string(r)));
}

// Rewrites a seed's bytes through `change` into another file.
bool variant_of(const std::string& from, const std::string& to, void (*change)(std::string& bytes)) {
  // The whole seed is read into memory at its reported size, changed there and written out as a
  // new file, so the seed itself keeps its bytes.
  auto source =
      os::platform().open_file(from, os::Access::read, os::Share::shared, os::Disposition::open_existing);
  if (!source.ok()) return false;
  std::string bytes(static_cast<std::size_t>(source.value()->size().value()), '\0');
  if (!source.value()->read_at(0, bytes.data(), bytes.size()).ok()) return false;
  change(bytes);
  auto target = os::platform().open_file(to, os::Access::read_write, os::Share::exclusive,
                                         os::Disposition::create_always);
  return target.ok() && target.value()->write_at(0, bytes.data(), bytes.size()).ok();
}

// The enciphered variant marks records "E" (live) and "D" (deleted).
void enciphered(std::string& bytes) {
  bytes[0] = 0x06;
  // The header length and the record length are little-endian 16-bit values at bytes 8-9 and
  // 10-11: the bytes 0x41 and 0x01 would give 0x141, which is 321.
  const std::size_t header = static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
  const std::size_t length = static_cast<unsigned char>(bytes[10]) | static_cast<unsigned char>(bytes[11])
                                                                         << 8;
  // Steps from the end of the header one record at a time and rewrites each record's first byte:
  // '*' becomes D and any other byte E. The test at + length <= size leaves a shorter tail
  // untouched.
  for (std::size_t at = header; at + length <= bytes.size(); at += length)
    bytes[at] = bytes[at] == '*' ? 'D' : 'E';
}

// Cut in the middle of the last record, as a copy that stopped part way leaves it.
void truncated(std::string& bytes) { bytes.resize(bytes.size() - 100); }

// One seed file: its name within the folder, its layout, how many records make_table appends, the
// fill for each record and whether some of them are deleted.
struct Seed {
  const char* file;
  rt::Value structure;
  int records;
  void (*fill)(long long);
  bool delete_some;
};

}  // namespace

// Exits with 2 on wrong usage and with 1 when a table or a variant cannot be written.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds FOLDER\n");
    return 2;
  }
  FixedClock clock;
  os::ScopedPlatform use(clock);
  // Each error is printed and abandons its operation, which then reports failure, so a seed that
  // cannot be made ends the run with status 1.
  rt::ERRORBLOCK([](rt::ERROR_& error) {
    std::fprintf(stderr, "make_seeds: %s %lld/%lld\n", error.DESCRIPTION().c_str(), error.GENCODE(),
                 error.SUBCODE());
    rt::request_break();
    return rt::Value(false);
  });
  const std::string folder = argv[1];
  // klijenti-empty.dbf has 0 records, so make_table's loop never runs and only the structure is
  // written.
  const std::vector<Seed> seeds{
      {"klijenti.dbf", client_layout(true), 6, fill_client, true},
      {"klijenti-old.dbf", client_layout(false), 3, fill_client, false},
      {"klijenti-empty.dbf", client_layout(true), 0, fill_client, false},
      {"numbers.dbf",
       layout({field("CELI", "N", 6), field("IZNOS", "N", 10, 2), field("VELIKI", "N", 11),
               field("RAZLOMAK", "F", 20, 6), field("DA", "L", 1)}),
       5, fill_numbers, true},
      {"binary.dbf",
       layout({field("CIJELI", "I", 4), field("KRATKI", "2", 2), field("DVOSTRUK", "B", 8, 3),
               field("NOVAC", "Y", 8, 4), field("DAN", "T", 8), field("IZMJENA", "=", 8),
               field("VERZIJA", "^", 8), field("NAPOMENA", "Q", 10), field("BROJAC", "+", 4)}),
       4, fill_binary, true},
  };
  for (const Seed& seed : seeds) {
    const std::string path = folder + "/" + seed.file;
    if (!make_table(path, seed.structure, seed.records, seed.fill, seed.delete_some)) {
      std::fprintf(stderr, "make_seeds: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  // The variants come last because both read klijenti.dbf, which by then is written and closed.
  // The truncated variant drops 100 bytes, fewer than one record's 209: a 1-byte flag plus 208
  // bytes of fields.
  const std::string clients = folder + "/klijenti.dbf";
  if (!variant_of(clients, folder + "/klijenti-enciphered.dbf", enciphered) ||
      !variant_of(clients, folder + "/klijenti-truncated.dbf", truncated)) {
    std::fprintf(stderr, "make_seeds: cannot write the variants\n");
    return 1;
  }
  return 0;
}
