// Shared pieces of the engine tests: an error handler that records what the engine
// raises, table files built byte by byte (never by the engine), and a fixture that
// leaves no table open behind a test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/db.h"
#include "runtime/error/error.h"
#include "runtime/error/errorsys.h"
#include "tests/support/temp_dir.h"

namespace engine_test {

// What the engine raised: the record's fields as a raiser fills them.
using Raised = rt::ErrorFields;

// Thrown by the recorder for an error that allows neither retry nor default: the
// failing operation is abandoned, as the system's fatal report would.
struct Abandoned {
  Raised error;
};

// Installs a handler for its lifetime. It records every error and answers: retry while
// `retries` lasts (when allowed), default when allowed, otherwise throws Abandoned.
class ErrorRecorder {
 public:
  ErrorRecorder();
  ~ErrorRecorder();
  ErrorRecorder(const ErrorRecorder&) = delete;
  ErrorRecorder& operator=(const ErrorRecorder&) = delete;

  std::vector<Raised> errors;
  int retries = 0;

  // "gencode/subcode subsystem" of every recorded error, e.g. "38/1022 DBFNTX".
  std::vector<std::string> codes() const;

 private:
  rt::ErrorHandler previous_;
};

std::string code_of(const Raised& error);

// Thrown by the fatal report that SystemHandler installs.
struct FatalReported {
  Raised error;
};

// Installs the system's own handler (DEFERROR) for its lifetime, with a fatal report
// that throws FatalReported instead of ending the process.
class SystemHandler {
 public:
  SystemHandler();
  ~SystemHandler();
  SystemHandler(const SystemHandler&) = delete;
  SystemHandler& operator=(const SystemHandler&) = delete;

 private:
  rt::ErrorHandler previous_;
  rt::FatalReport previous_report_;
};

struct FieldDef {
  std::string name;
  char type = 'C';
  int length = 0;
  int decimals = 0;
};

// A table file written byte by byte as other programs write them.
class DbfBytes {
 public:
  explicit DbfBytes(std::vector<FieldDef> fields, unsigned char version = 0x03);
  DbfBytes& padding(int bytes);             // bytes after the terminator (default 1)
  DbfBytes& stored_count(std::uint32_t n);  // the header's count, whatever the records
  DbfBytes& stored_record_length(int n);    // the header's record length, whatever the fields
  DbfBytes& flags_byte(unsigned char flags);
  // A record of the deleted flag and each field's text, padded with blanks.
  DbfBytes& row(char flag, const std::vector<std::string>& texts);
  DbfBytes& raw(const std::string& bytes);  // appended after the records as they are
  DbfBytes& no_end_marker();
  std::string bytes() const;
  int header_length() const;
  int record_length() const;

 private:
  std::vector<FieldDef> fields_;
  unsigned char version_;
  int padding_ = 1;
  long long stored_count_ = -1;
  int stored_record_length_ = -1;
  unsigned char flags_ = 0;
  std::vector<std::string> records_;
  std::string tail_;
  bool end_marker_ = true;
};

// The client table's nine fields and the eight of the older layout without BRISATI.
std::vector<FieldDef> client_fields();
std::vector<FieldDef> old_client_fields();
// A client record's field texts: number, date (YYYYMMDD), name, and the mark.
std::vector<std::string> client_texts(int number, const std::string& name, bool marked = false,
                                      const std::string& date = "20150301");

std::uint32_t u32_at(const std::string& bytes, std::size_t offset);
std::uint16_t u16_at(const std::string& bytes, std::size_t offset);

// Leaves every area closed, the settings at their start values and area 1 current.
class EngineTest : public ::testing::Test {
 protected:
  void TearDown() override;
  std::string write_table(const std::string& name, const DbfBytes& table);
  // Opens a table in area 1 (shared or exclusive); fails the test when it does not open.
  void use(const std::string& path, bool shared, const char* alias = nullptr);

  testing_support::TempDir tree;
  ErrorRecorder recorder;
};

}  // namespace engine_test
