// Test fixture for the registers' files: a data-file set with gilts, orders,
// "Hold.dat", young stock and its courses, built byte by byte and opened.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "handheld/datastore/data_file_set.h"
#include "handheld/datastore/data_set_test_support.h"
#include "handheld/datastore/test_bytes.h"

namespace veltrano::trugo::testing {

// A 1016-byte test batch: state, sex, breed, id, animal ids.
inline Bytes BatchBytes(int state, int sex, std::string_view breed, int32_t id,
                        const std::vector<std::string>& animals = {}) {
  // Unset bytes stay zero; the breed is copied from offset 4 and the id is stored little-endian in
  // bytes 10 to 13.
  Bytes b(1016, 0);
  b[0] = static_cast<uint8_t>(state);
  b[1] = static_cast<uint8_t>(sex);
  std::copy(breed.begin(), breed.end(), b.begin() + 4);
  for (int i = 0; i < 4; ++i) b[static_cast<size_t>(10 + i)] = static_cast<uint8_t>((id >> (8 * i)) & 0xFF);
  // Byte 14 holds the number of animal ids, and each id takes a 20-byte slot from offset 16, so id
  // i starts at 16 + 20 * i (the third at 56).
  b[14] = static_cast<uint8_t>(animals.size());
  for (size_t i = 0; i < animals.size(); ++i) std::copy(animals[i].begin(), animals[i].end(), b.begin() + 16 + 20 * i);
  return b;
}

// "Hold.dat": id series, test mode, batch records.
inline Bytes HoldBytes(const std::vector<std::string>& series, int32_t test_mode, const std::vector<Bytes>& batches) {
  // The series count and the batch count go into the header; each series text is padded with zeros
  // to 14 bytes, then the test mode and the batch records follow in order.
  Bytes b = HeaderBytes(static_cast<int32_t>(series.size()), static_cast<int32_t>(batches.size()), 1);
  for (const std::string& s : series) {
    Bytes text(14, 0);
    std::copy(s.begin(), s.end(), text.begin());
    Append(b, text);
  }
  PutLe32(b, test_mode);
  for (const Bytes& r : batches) Append(b, r);
  return b;
}

// A 139-byte order.
inline Bytes OrderBytes(int32_t key, std::string_view customer, int day, int ordered, int age, int sex,
                        std::string_view breed) {
  Bytes b(139, 0);
  // Key little-endian in bytes 0 to 3, customer from 4, day as a little-endian 16-bit value in
  // bytes 15 and 16; ordered, age and sex take one byte each at 17, 19 and 20, and the breed
  // starts at 21.
  for (int i = 0; i < 4; ++i) b[static_cast<size_t>(i)] = static_cast<uint8_t>((key >> (8 * i)) & 0xFF);
  std::copy(customer.begin(), customer.end(), b.begin() + 4);
  b[15] = static_cast<uint8_t>(day & 0xFF);
  b[16] = static_cast<uint8_t>((day >> 8) & 0xFF);
  b[17] = static_cast<uint8_t>(ordered);
  b[19] = static_cast<uint8_t>(age);
  b[20] = static_cast<uint8_t>(sex);
  std::copy(breed.begin(), breed.end(), b.begin() + 21);
  return b;
}

// A 41-byte young-stock course record.
inline Bytes CourseBytes(std::string_view text, int due, int32_t journal, int step, int32_t started, int32_t done) {
  // Offsets follow young_course_layout: text 0, due day 12, journal 14, step 18, started 22, done
  // 26; the 32-bit fields are little-endian, so a done of -1 becomes four 0xFF bytes and reads
  // back as still due.
  Bytes b(41, 0);
  std::copy(text.begin(), text.end(), b.begin());
  b[12] = static_cast<uint8_t>(due & 0xFF);
  b[13] = static_cast<uint8_t>((due >> 8) & 0xFF);
  for (int i = 0; i < 4; ++i) {
    b[static_cast<size_t>(14 + i)] = static_cast<uint8_t>((journal >> (8 * i)) & 0xFF);
    b[static_cast<size_t>(22 + i)] = static_cast<uint8_t>((started >> (8 * i)) & 0xFF);
    b[static_cast<size_t>(26 + i)] = static_cast<uint8_t>((done >> (8 * i)) & 0xFF);
  }
  // Only the low byte of the 16-bit step is set; the high byte stays zero, which covers steps up
  // to 255.
  b[18] = static_cast<uint8_t>(step);
  return b;
}

// The files a test writes before the set opens; empty parts are left out.
struct RegisterFiles {
  // Gilts, orders and young stock are always written, as a header with a count of zero when empty.
  std::vector<Bytes> gilts;
  std::vector<Bytes> orders;
  // Left unset, no Hold.dat is written at all.
  std::optional<Bytes> hold;
  std::vector<Bytes> young_stock;
  // Unset means no UBehand.dat; an empty vector writes the file with zero records, so the courses
  // count as present and can be appended to.
  std::optional<std::vector<Bytes>> courses;
  // Entries 1001 and 1003 carry course steps (0;3;7 and 0;21); 1002 has none, which the course
  // tests use to show that no next step follows.
  std::string journal = "1001,A, Penicillin,0;3;7\r\n1002,A, Jern\r\n1003,B, Vaccine,0;21\r\n";
};

class RegisterFilesTest : public ::testing::Test {
 protected:
  // Each test gets its own root folder named after it, with the data folder created up front.
  RegisterFilesTest() : root_(FreshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    std::filesystem::create_directories(Data());
  }

  // Every call rewrites all the files and replaces set_, so a reference returned by an earlier
  // call no longer refers to a live set.
  DataFileSet& Open(const RegisterFiles& f) {
    WriteFile(Data() / "Soer.dat", SowFileBytes({"1", "2"}));
    WriteFile(Data() / "Herdwise.dat", SettingsBytes());
    Bytes polte = HeaderBytes(static_cast<int32_t>(f.gilts.size()), 0, 1);
    for (const Bytes& g : f.gilts) Append(polte, g);
    WriteFile(Data() / "Polte.dat", polte);
    Bytes bestil = HeaderBytes(static_cast<int32_t>(f.orders.size()), 0, 1);
    for (const Bytes& o : f.orders) Append(bestil, o);
    WriteFile(Data() / "Bestil.dat", bestil);
    if (f.hold) WriteFile(Data() / "Hold.dat", *f.hold);
    Bytes ungdyr = HeaderBytes(static_cast<int32_t>(f.young_stock.size()), 0, 1);
    for (const Bytes& y : f.young_stock) Append(ungdyr, y);
    WriteFile(Data() / "Ungdyr.dat", ungdyr);
    if (f.courses) {
      Bytes ubehand = HeaderBytes(static_cast<int32_t>(f.courses->size()), 0, 1);
      for (const Bytes& c : *f.courses) Append(ubehand, c);
      WriteFile(Data() / "UBehand.dat", ubehand);
    }
    {
      // Binary mode keeps the CR LF pairs as written; the enclosing block closes the stream so the
      // text is on disk before the set opens.
      std::ofstream out(Data() / "journal.txt", std::ios::binary);
      out << f.journal;
    }
    set_ = std::make_unique<DataFileSet>(DeviceRoot{root_}, *file_system_, prompts_);
    // A non-fatal check: a set that fails to open is still returned, and the test goes on with it.
    EXPECT_TRUE(set_->OpenDataFiles());
    return *set_;
  }
  std::filesystem::path Data() const { return root_ / "My Documents"; }
  // Reads a data file back as bytes, for checks of what the set wrote.
  Bytes File(std::string_view name) const { return ReadFile(Data() / name); }

  std::filesystem::path root_;
  // What the set opened by Open() reads and writes through.
  FileSystem* file_system_ = &PosixFileSystem();
  // Tests queue its answers and inspect the messages it showed.
  ScriptedPrompts prompts_;
  std::unique_ptr<DataFileSet> set_;
};

}  // namespace veltrano::trugo::testing
