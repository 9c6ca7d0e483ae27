/*
 * Builds client tables in a dBASE-style file layout byte by byte, and times benchmark work.
 * write_client_table takes the fixed header from client_header, patches in the record count, then
 * writes space-filled records and an end marker. compare keeps the fastest of repeated runs, while
 * alternating_medians keeps medians; both time the baseline before the measured work in each
 * round. The start-up helpers make a DATA tree holding a client table, enter it, and time
 * start-ups in two trees through alternating_medians.
 */
#include "bench/bench_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/support/host.h"

namespace bench {

namespace {

// Produces a 32-byte file header, one 32-byte descriptor per field and the bytes 0x0D 0x00. With
// nine fields that is 32 + 288 + 2 = 322, which is client_header_length. The record length is 1
// flag byte + 4 + 8 + 5 × 35 + 20 + 1 = 209, which is client_record_length.
std::string client_header() {
  static const struct {
    const char* name;
    char type;
    int length;
  } fields[] = {{"BROJ", 'N', 4},     {"DATUM", 'D', 8},  {"NAZIV", 'C', 35},
                {"ADRESA", 'C', 35},  {"ZIRO", 'C', 35},  {"NAZIV1", 'C', 35},
                {"TELEFON", 'C', 35}, {"GRUPA", 'C', 20}, {"BRISATI", 'L', 1}};
  std::string header(32, '\0');
  header[0] = 0x03;
  // Lengths are stored low byte first, so 322 becomes 0x42, 0x01.
  header[8] = static_cast<char>(client_header_length & 0xFF);
  header[9] = static_cast<char>(client_header_length >> 8);
  header[10] = static_cast<char>(client_record_length & 0xFF);
  header[11] = static_cast<char>(client_record_length >> 8);
  for (const auto& field : fields) {
    std::string descriptor(32, '\0');
    // The rest of the 11-byte name area stays zero, which ends the name.
    descriptor.replace(0, std::string(field.name).size(), field.name);
    descriptor[11] = field.type;
    descriptor[16] = static_cast<char>(field.length);
    header += descriptor;
  }
  return header + std::string("\x0D\x00", 2);
}

}  // namespace

void write_client_table(const std::string& path, std::uint32_t records,
                        const std::function<bool(std::uint32_t)>& deleted,
                        const std::function<bool(std::uint32_t)>& marked) {
  std::string header = client_header();
  // The record count goes at bytes 4 to 7, low byte first, over the zeros client_header left
  // there.
  for (int i = 0; i < 4; ++i) header[4 + i] = static_cast<char>(records >> (8 * i));
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << header;
  std::string record(client_record_length, ' ');
  for (std::uint32_t n = 1; n <= records; ++n) {
    char text[64];
    // Fills BROJ, DATUM and the start of NAZIV from offset 1. The modulo keeps BROJ at four
    // digits, so client 12345 gets "2345". The name only grows as n grows, so each write covers
    // the previous one.
    std::snprintf(text, sizeof text, "%4u20150301Klijent %u", n % 10000, n);
    record.replace(1, std::string(text).size(), text);
    record[0] = (deleted && deleted(n)) ? '*' : ' ';
    // The last byte is BRISATI. Without `marked`, clients 3, 6, 9 and so on get 'T'.
    record[client_record_length - 1] = (marked ? marked(n) : n % 3 == 0) ? 'T' : 'F';
    out.write(record.data(), static_cast<std::streamsize>(record.size()));
  }
  // 0x1A marks the end of the data after the last record.
  out.put('\x1A');
}

namespace {

// `prepare` runs before the clock starts, so its time is never counted.
double seconds_of(const std::function<void()>& work, const std::function<void()>& prepare) {
  if (prepare) prepare();
  const auto start = std::chrono::steady_clock::now();
  work();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return took.count();
}

}  // namespace

Timing compare(int runs, const std::function<void()>& work, const std::function<void()>& baseline,
               const std::function<void()>& prepare) {
  Timing timing;
  for (int i = 0; i < runs; ++i) {
    // Timing starts at 1e300, so the first run's time always replaces it.
    timing.baseline = std::min(timing.baseline, seconds_of(baseline, prepare));
    timing.measured = std::min(timing.measured, seconds_of(work, prepare));
  }
  return timing;
}

namespace {

double median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  // With an even count this takes the upper middle value: for four times it takes index 2, the
  // third smallest.
  return times[times.size() / 2];
}

}  // namespace

Timing alternating_medians(int runs, const std::function<double()>& measured,
                           const std::function<double()>& baseline) {
  std::vector<double> measured_times, baseline_times;
  for (int run = 0; run < runs; ++run) {
    baseline_times.push_back(baseline());
    measured_times.push_back(measured());
  }
  return {median(measured_times), median(baseline_times)};
}

void report(const std::string& what, const Timing& timing, const std::string& baseline) {
  std::printf("%-40s %9.4f s   %-36s %9.4f s   ratio %.2f\n", what.c_str(), timing.measured, baseline.c_str(),
              timing.baseline, timing.measured / timing.baseline);
  std::fflush(stdout);
}

StartUpTree make_start_up_tree(const testing_support::TempDir& scratch, const std::string& name,
                               std::uint32_t clients) {
  scratch.make_dirs(name + "/DATA");
  write_client_table(scratch / (name + "/DATA/klijenti.dbf"), clients);
  return {scratch / name, clients};
}

void enter(const StartUpTree& tree) {
  if (!testing_support::change_directory(tree.path)) {
    std::fprintf(stderr, "cannot enter %s\n", tree.path.c_str());
    std::exit(2);
  }
}

Timing alternating_start_ups(int runs, const std::function<double(const StartUpTree&)>& start,
                             const StartUpTree& measured, const StartUpTree& baseline) {
  return alternating_medians(
      runs, [&] { return start(measured); }, [&] { return start(baseline); });
}

}  // namespace bench
