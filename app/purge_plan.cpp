#include "app/purge_plan.h"

#include <algorithm>
#include <iterator>
#include <map>

#include "app/client_record.h"
#include "app/data_tree.h"
#include "app/texts.h"
#include "engine/db.h"
#include "runtime/values/routines.h"

namespace delvoka {

namespace {

// The question names this many of the clients that stay; the log and the dry run name
// them all.
constexpr std::size_t blocked_clients_named = 3;

// What the run will check on each record under its lock, read once for the whole table.
struct RecordFacts {
  bool deleted = false;
  bool marked = false;
  std::optional<long long> number;  // the number as the suite writes one
};

class TableFacts {
 public:
  TableFacts() {
    db::DBSELECTAREA(1);
    const ClientNumberReader reader;
    const long long count = db::RECCOUNT();
    for (long long record = 1; record <= count; ++record) {
      db::DBGOTO(record);
      RecordFacts facts{db::DELETED(), client_marked(), reader.known()};
      if (!facts.deleted && facts.number) ++live_owners_[*facts.number];
      records_.push_back(facts);
    }
  }
  // The record of row n, or nullopt when the table no longer has it.
  std::optional<RecordFacts> record(long long n) const {
    if (n < 1 || n > static_cast<long long>(records_.size())) return std::nullopt;
    return records_[static_cast<std::size_t>(n - 1)];
  }
  long long live_owners(long long number) const {
    auto found = live_owners_.find(number);
    return found == live_owners_.end() ? 0 : found->second;
  }

 private:
  std::vector<RecordFacts> records_;
  std::map<long long, long long> live_owners_;
};

std::string record_entry(long long n) { return "klijenti.dbf, zapis " + std::to_string(n); }

// Whether the record still is the live, marked client the row shows and the only live
// owner of its number: the checks the run repeats under the record's lock.
bool record_is_the_client(const RecordFacts& record, const rt::Number& number, const TableFacts& table) {
  return record.marked && record.number && number.is_integer() && *record.number == number.as_int() &&
         table.live_owners(*record.number) == 1;
}

void add_survey(PlannedClient& client, const char* module, const FolderSurvey& survey) {
  if (survey.modules_with_folder) client.modules_with_folder.push_back(module);
  client.files += survey.files;
  client.folders += survey.folders;
  client.bytes += survey.bytes;
  if (!client.blocker) client.blocker = survey.blocker;
}

PlannedClient unplanned(long long n, const main_window::GridRow& row) {
  PlannedClient client{.row = n, .number = rt::VAL(row.number), .name = row.name};
  if (!has_own_folder(client.number))
    client.blocker = Blocker{row.number, texts().reason_number_out_of_range};
  return client;
}

void plan_folders(PlannedClient& client) {
  for (const char* module : module_folders)
    add_survey(client, module, survey_client_folder(module, client.number));
}

PlannedClient plan_row(long long n, const main_window::GridRow& row, const TableFacts& table) {
  PlannedClient client = unplanned(n, row);
  if (client.blocker) return client;
  const std::optional<RecordFacts> record = table.record(n);
  // A deleted record's folders went when it was purged: the run takes nothing more of
  // it, and the pack takes its record.
  if (record && record->deleted) return client;
  if (!record || !record_is_the_client(*record, client.number, table)) {
    client.blocker = Blocker{record_entry(n), texts().reason_record_changed};
    return client;
  }
  plan_folders(client);
  return client;
}

// "12 B", "3,4 KB", "5,6 MB", "7,8 GB", as the operator reads sizes.
std::string size_text(std::uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " B";
  const char* units[] = {"KB", "MB", "GB", "TB"};
  double value = static_cast<double>(bytes) / 1024;
  std::size_t unit = 0;
  while (value >= 1024 && unit + 1 < std::size(units)) value /= 1024, ++unit;
  const auto tenths = static_cast<std::uint64_t>(value * 10 + 0.5);
  return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " " + units[unit];
}

std::string blocker_text(const Blocker& blocker) {
  return os::display_name(blocker.entry_path) + " - " + blocker.reason;
}

}  // namespace

const PlannedClient* PurgePlan::for_row(long long row) const {
  auto found =
      std::find_if(clients.begin(), clients.end(), [row](const PlannedClient& c) { return c.row == row; });
  return found == clients.end() ? nullptr : &*found;
}

bool PurgePlan::all_can_go() const {
  return std::none_of(clients.begin(), clients.end(),
                      [](const PlannedClient& c) { return c.blocker.has_value(); });
}

PurgePlan make_purge_plan() {
  PurgePlan plan;
  RemovalRun tree;  // the data and module folders are found once for the whole plan
  const TableFacts table;
  for (long long n = 1; n <= main_window::row_count(); ++n) {
    const main_window::GridRow row = main_window::row(n);
    if (row.mark == 1) plan.clients.push_back(plan_row(n, row, table));
  }
  return plan;
}

PlannedClient plan_client_folders(long long row, const main_window::GridRow& client) {
  PlannedClient planned = unplanned(row, client);
  if (!planned.blocker) plan_folders(planned);
  return planned;
}

std::string plan_summary(const PurgePlan& plan) {
  std::uint64_t clients = 0, folders = 0, files = 0, bytes = 0;
  std::vector<const PlannedClient*> blocked;
  for (const PlannedClient& client : plan.clients) {
    if (client.blocker) {
      blocked.push_back(&client);
      continue;
    }
    ++clients, folders += client.folders, files += client.files, bytes += client.bytes;
  }
  std::string summary = texts().plan_goes_head + std::to_string(clients) + texts().plan_clients +
                        std::to_string(folders) + texts().plan_files + std::to_string(files) + ", " +
                        size_text(bytes) + ".";
  // The archive folder, once the run writes one, is named here.
  if (!plan.archive_folder.empty())
    summary += "\r\n" + texts().plan_archive + os::display_name(plan.archive_folder);
  if (blocked.empty()) return summary;
  summary += "\r\n" + texts().plan_blocked_head + std::to_string(blocked.size());
  for (std::size_t i = 0; i < blocked.size() && i < blocked_clients_named; ++i) {
    const PlannedClient& client = *blocked[i];
    summary += "\r\n" + rt::ALLTRIM(rt::STR(client.number)) + " " + client.name + ": " +
               blocker_text(*client.blocker);
  }
  if (blocked.size() > blocked_clients_named)
    summary += "\r\n" + texts().plan_more_blocked + std::to_string(blocked.size() - blocked_clients_named);
  return summary;
}

std::vector<std::string> plan_lines(const PurgePlan& plan) {
  std::vector<std::string> lines;
  for (const PlannedClient& client : plan.clients) {
    lines.push_back(rt::ALLTRIM(rt::STR(client.number)) + "  " + client.name + "  " +
                    std::to_string(client.folders) + "  " + std::to_string(client.files) + "  " +
                    std::to_string(client.bytes) + "  " +
                    (client.blocker ? blocker_text(*client.blocker) : std::string("-")));
  }
  return lines;
}

}  // namespace delvoka
