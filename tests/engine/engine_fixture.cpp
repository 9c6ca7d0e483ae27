/*
 * Shared pieces for the engine tests are built here. One is a pair of scoped handlers that swap
 * the runtime's error handler, and the fatal report, in on construction and back out on
 * destruction. Another is a byte-level table builder, DbfBytes, whose chained setters only store
 * settings; bytes() renders them, so setter order does not matter, and rows land in the order
 * row() was called. There are also little-endian readers for checking a file on disk, and the
 * EngineTest fixture. The fixture's ErrorRecorder member is live for the whole test, and TearDown
 * resets the area, network and settings state the next test relies on.
 */
#include "tests/engine/engine_fixture.h"

#include "runtime/error/errorsys.h"
#include "runtime/values/settings.h"
#include "tests/support/settings_reset.h"

namespace engine_test {

namespace {

// Stores the low `size` bytes of value, least significant first, starting at offset; e.g. 0x0142
// with size 2 becomes 0x42, 0x01. The string must already be long enough, since operator[] does
// not grow it.
void put_le(std::string& bytes, std::size_t offset, std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i)
    bytes[offset + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

}  // namespace

namespace {

// Copies every field out of the error record, so what a test inspects stays valid after the
// handler returns.
Raised raised_of(const rt::ERROR_& error) {
  Raised raised;
  raised.gencode = error.GENCODE();
  raised.subcode = error.SUBCODE();
  raised.subsystem = error.SUBSYSTEM();
  raised.oscode = error.OSCODE();
  raised.filename = error.FILENAME();
  raised.operation = error.OPERATION();
  raised.flags = error.flags();
  return raised;
}

}  // namespace

SystemHandler::SystemHandler() {
  // ERRORBLOCK hands back the handler it replaces, which the destructor puts back.
  previous_ = rt::ERRORBLOCK([](rt::ERROR_& error) { return rt::DEFERROR(error); });
  // Throwing here unwinds out of the engine, so a fatal report ends the test's call instead of the
  // process.
  previous_report_ = rt::set_fatal_report([](rt::ERROR_& error) { throw FatalReported{raised_of(error)}; });
}

SystemHandler::~SystemHandler() {
  rt::ERRORBLOCK(previous_);
  rt::set_fatal_report(previous_report_);
}

ErrorRecorder::ErrorRecorder() {
  // The handler captures this, which is why copying is deleted: a copied recorder would leave the
  // handler pointing at the original.
  previous_ = rt::ERRORBLOCK([this](rt::ERROR_& error) -> rt::Value {
    const Raised raised = raised_of(error);
    errors.push_back(raised);
    // A retry is answered only when the error allows it and retries remain, each one consuming
    // one; with retries 2 a repeating error is retried twice, and the third time falls through to
    // the checks below.
    if (error.CANRETRY() && retries > 0) {
      --retries;
      return rt::Value(true);
    }
    // Answering false takes the error's default action.
    if (error.CANDEFAULT()) return rt::Value(false);
    // Neither retry nor default is allowed, so the call that raised it is abandoned by unwinding
    // through the engine.
    throw Abandoned{raised};
  });
}

ErrorRecorder::~ErrorRecorder() { rt::ERRORBLOCK(previous_); }

std::string code_of(const Raised& error) {
  // E.g. gencode 32, subcode 1012, subsystem "DBFNTX" give "32/1012 DBFNTX".
  return std::to_string(error.gencode) + "/" + std::to_string(error.subcode) + " " + error.subsystem;
}

std::vector<std::string> ErrorRecorder::codes() const {
  std::vector<std::string> result;
  for (const Raised& error : errors) result.push_back(code_of(error));
  return result;
}

DbfBytes::DbfBytes(std::vector<FieldDef> fields, unsigned char version)
    : fields_(std::move(fields)), version_(version) {}

DbfBytes& DbfBytes::padding(int bytes) {
  padding_ = bytes;
  return *this;
}

DbfBytes& DbfBytes::stored_count(std::uint32_t n) {
  stored_count_ = n;
  return *this;
}

DbfBytes& DbfBytes::stored_record_length(int n) {
  stored_record_length_ = n;
  return *this;
}

DbfBytes& DbfBytes::flags_byte(unsigned char flags) {
  flags_ = flags;
  return *this;
}

// Missing texts become blank fields, and longer texts are cut to the field length, so each record
// is exactly record_length() bytes; texts beyond the field count are ignored.
DbfBytes& DbfBytes::row(char flag, const std::vector<std::string>& texts) {
  std::string record(1, flag);
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    std::string text = i < texts.size() ? texts[i] : std::string();
    text.resize(static_cast<std::size_t>(fields_[i].length), ' ');
    record += text;
  }
  records_.push_back(record);
  return *this;
}

// The tail goes after the end marker in bytes(), so a test that wants its bytes right after the
// records also calls no_end_marker().
DbfBytes& DbfBytes::raw(const std::string& bytes) {
  tail_ += bytes;
  return *this;
}

DbfBytes& DbfBytes::no_end_marker() {
  end_marker_ = false;
  return *this;
}

// A 32-byte header, 32 bytes per descriptor, the terminator and the padding; the client table with
// padding 1 gives 32 + 288 + 1 + 1 = 322.
int DbfBytes::header_length() const { return 32 + 32 * static_cast<int>(fields_.size()) + 1 + padding_; }

// The deleted flag plus every field; the client table gives 1 + 4 + 8 + 5 * 35 + 20 + 1 = 209.
int DbfBytes::record_length() const {
  int length = 1;
  for (const FieldDef& field : fields_) length += field.length;
  return length;
}

std::string DbfBytes::bytes() const {
  std::string out(32, '\0');
  out[0] = static_cast<char>(version_);
  out[1] = 115;  // 2015-03-01
  out[2] = 3;
  out[3] = 1;
  // stored_count_ starts at -1, and the setter takes an unsigned value, so any count a test sets
  // is written; otherwise the real number of rows is.
  put_le(out, 4, stored_count_ >= 0 ? static_cast<std::uint64_t>(stored_count_) : records_.size(), 4);
  put_le(out, 8, static_cast<std::uint64_t>(header_length()), 2);
  put_le(out, 10,
         static_cast<std::uint64_t>(stored_record_length_ >= 0 ? stored_record_length_ : record_length()), 2);
  out[28] = static_cast<char>(flags_);
  for (const FieldDef& field : fields_) {
    std::string descriptor(32, '\0');
    // The name is cut to 11 bytes, and the rest of the descriptor stays zero.
    descriptor.replace(0, field.name.size() < 11 ? field.name.size() : 11, field.name.substr(0, 11));
    descriptor[11] = field.type;
    descriptor[16] = static_cast<char>(field.length & 0xFF);
    // A character field keeps its length's high byte in the decimals byte, so lengths above 255
    // can be written; e.g. 30000 is 0x7530, stored as 0x30 then 0x75.
    descriptor[17] = static_cast<char>(field.type == 'C' ? field.length >> 8 : field.decimals);
    out += descriptor;
  }
  // Terminator and padding are both counted in header_length(), so records start where the header
  // says.
  out += '\x0D';
  out += std::string(static_cast<std::size_t>(padding_), '\0');
  for (const std::string& record : records_) out += record;
  if (end_marker_) out += '\x1A';
  return out + tail_;
}

std::vector<FieldDef> client_fields() {
  return {{"BROJ", 'N', 4, 0},     {"DATUM", 'D', 8, 0},  {"NAZIV", 'C', 35, 0},
          {"ADRESA", 'C', 35, 0},  {"ZIRO", 'C', 35, 0},  {"NAZIV1", 'C', 35, 0},
          {"TELEFON", 'C', 35, 0}, {"GRUPA", 'C', 20, 0}, {"BRISATI", 'L', 1, 0}};
}

std::vector<FieldDef> old_client_fields() {
  std::vector<FieldDef> fields = client_fields();
  fields.pop_back();
  return fields;
}

// The number is right-aligned in four characters, e.g. 7 gives "   7"; numbers of four or more
// digits get no padding.
std::vector<std::string> client_texts(int number, const std::string& name, bool marked,
                                      const std::string& date) {
  std::string broj = std::to_string(number);
  broj.insert(0, broj.size() < 4 ? 4 - broj.size() : 0, ' ');
  return {broj,
          date,
          name,
          "Ulica " + std::to_string(number),
          "2360000-1100",
          "",
          "01/234-567",
          "A",
          marked ? "T" : "F"};
}

// Little-endian, read from the highest byte down; at() throws when the string is shorter than
// offset + 4.
std::uint32_t u32_at(const std::string& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i)
    value = (value << 8) | static_cast<unsigned char>(bytes.at(offset + static_cast<std::size_t>(i)));
  return value;
}

std::uint16_t u16_at(const std::string& bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes.at(offset)) |
                                    (static_cast<unsigned char>(bytes.at(offset + 1)) << 8));
}

// Closing may raise an error the recorder answers by throwing Abandoned; it is caught so the
// resets below still run for the next test.
void EngineTest::TearDown() {
  try {
    db::DBCLOSEALL();
  } catch (const Abandoned&) {
  }
  db::DBSELECTAREA(1);
  db::NETERR(false);
  rt::reset_settings();
}

// Returns the file's full path inside the test's temporary tree.
std::string EngineTest::write_table(const std::string& name, const DbfBytes& table) {
  tree.write(name, table.bytes());
  return tree / name;
}

// Area 1 is selected first so the table always opens there, whatever area the test left current.
void EngineTest::use(const std::string& path, bool shared, const char* alias) {
  db::DBSELECTAREA(1);
  std::optional<std::string> given;
  if (alias != nullptr) given = alias;
  // A failing ASSERT_TRUE returns only from this helper, not from the calling test.
  ASSERT_TRUE(db::DBUSEAREA(false, "", path, given, shared, false)) << path;
}

}  // namespace engine_test
