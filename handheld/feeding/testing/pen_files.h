// Pen files for tests of the pen screens on a sample herd: the other
// makers' feeding computers (six Big Dutchman pens, four DM6000 pens with
// their curve names, five pens each of Funki, Pellon and Schauer), and the
// sample herd's DM5020 pens made into a barn of every pen type.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "handheld/feeding/common/record_files.h"
#include "handheld/feeding/pens/big_dutchman_pen_table.h"
#include "handheld/feeding/pens/dm5020_pen_table.h"
#include "handheld/feeding/pens/dm6000_pen_table.h"
#include "handheld/feeding/pens/funki_pellon_schauer_tables.h"
#include "platform/base/status.h"

namespace veltrano::trugo::pen_files {

// A pen file: the 12-byte header (pen count, 0, generation), `between`
// bytes, then the records.
inline void WritePenFile(const std::filesystem::path& file, uint32_t generation, const std::vector<PenRecord>& pens,
                  const std::string& between = {}) {
  // The stream opens for output, so an existing file is replaced.
  std::ofstream out(file, std::ios::binary);
  const uint32_t words[3] = {static_cast<uint32_t>(pens.size()), 0, generation};
  // Each header word is written least significant byte first, so a count of 6 becomes 06 00 00 00.
  for (uint32_t w : words) {
    for (int k = 0; k < 4; ++k) out.put(static_cast<char>(w >> (8 * k)));
  }
  // `between` sits between the header and the records; the DM6000 file uses it for its curve
  // names.
  out.write(between.data(), static_cast<std::streamsize>(between.size()));
  // Each record adds its length() bytes, so the records follow one another with no gaps.
  for (const PenRecord& r : pens) out.write(reinterpret_cast<const char*>(r.bytes().data()), r.length());
}

inline uint32_t SowFileGeneration(const std::filesystem::path& folder) {
  std::ifstream in(folder / "Soer.dat", std::ios::binary);
  uint8_t header[12] = {};
  // If the sow file is missing or short, the bytes not read stay zero, so the generation can come
  // out as 0.
  in.read(reinterpret_cast<char*>(header), sizeof header);
  // Bytes 8 to 11 are little-endian; the top byte is widened to uint32 before the shift so that a
  // value of 0x80 or more does not shift into an int's sign bit.
  return header[8] | header[9] << 8 | header[10] << 16 | static_cast<uint32_t>(header[11]) << 24;
}

// Writes "BigDuSti.dat", "DM6000.dat", "FunkiPen.dat", "PellonP.dat" and
// "SchauerP.dat" into `data`, with the generation of its sow file.
inline void WriteMakerPenFiles(const std::filesystem::path& data) {
  // Every file written below carries this same generation.
  const uint32_t generation = SowFileGeneration(data);
  std::vector<PenRecord> big_dutchman;
  // Pens 201 to 206: even k have 12 + k sows and no other animals, odd k have no sows and 40 + k
  // animals; mix cycles 1, 2, 3, and curve 1 is 0 for k = 0 and 3, else 3.
  for (int k = 0; k < 6; ++k) {
    PenRecord r(big_dutchman_pen::kRecordSize);
    r.SetI16(big_dutchman_pen::kPen, static_cast<int16_t>(201 + k));
    r.SetU8(big_dutchman_pen::kSows, static_cast<uint8_t>(k % 2 == 0 ? 12 + k : 0));
    r.SetI16(big_dutchman_pen::kAnimals, static_cast<int16_t>(k % 2 == 0 ? 0 : 40 + k));
    r.SetU8(big_dutchman_pen::kMix1, static_cast<uint8_t>(1 + k % 3));
    r.SetU8(big_dutchman_pen::kCurve1, static_cast<uint8_t>(k % 3 == 0 ? 0 : 3));
    r.SetF32(17, 28.5f + static_cast<float>(k));
    r.SetF32(26, 2.25f);
    big_dutchman.push_back(std::move(r));
  }
  WritePenFile(data / "BigDuSti.dat", generation, big_dutchman);
  std::string names;
  // Names 0 to 49 read "Rep k", 50 to 69 "Slagtesvin k" and the rest "Soer k"; resize pads each
  // with NULs to the fixed size or cuts it.
  for (int k = 0; k < dm6000_pen::kCurveNames; ++k) {
    std::string name = (k < 50 ? "Rep " : k < 70 ? "Slagtesvin " : "Soer ") + std::to_string(k);
    name.resize(dm6000_pen::kCurveNameSize, '\0');
    names += name;
  }
  std::vector<PenRecord> dm6000;
  // Pens above 1000 get status 2 and 14 at offset 22; the others get status 0 and 180 at offset
  // 24.
  for (int16_t pen : {12, 14, 1001, 1002}) {
    PenRecord r(dm6000_pen::kRecordSize);
    r.SetI16(dm6000_pen::kPen, pen);
    r.SetI16(dm6000_pen::kCurve, 2);
    r.SetI16(dm6000_pen::kRecordCurve, 3);
    r.SetI16(dm6000_pen::kStatus, pen > 1000 ? 2 : 0);
    r.SetI16(22, pen > 1000 ? 14 : 0);
    r.SetI16(24, pen > 1000 ? 0 : 180);
    r.SetF32(16, 32.5f);
    dm6000.push_back(std::move(r));
  }
  WritePenFile(data / "DM6000.dat", generation, dm6000, names);
  std::vector<PenRecord> funki, pellon, schauer;
  // Pen numbers run 301 to 305 for funki, 401 to 405 for pellon and 501 to 505 for schauer.
  for (int k = 0; k < 5; ++k) {
    PenRecord f(FunkiPenTable::kRecordSize);
    f.SetI16(2, static_cast<int16_t>(301 + k));
    f.SetI8(10, static_cast<int8_t>(k < 2 ? 10 : 0));
    f.SetI16(11, static_cast<int16_t>(k < 2 ? 0 : 120));
    f.SetF32(6, 30.0f + static_cast<float>(k));
    f.SetI8(39, static_cast<int8_t>(k % 3));
    funki.push_back(std::move(f));
    PenRecord p(PellonPenTable::kRecordSize);
    p.SetI16(4, static_cast<int16_t>(401 + k));
    p.SetI8(2, 1);
    p.SetI8(3, static_cast<int8_t>(k + 1));
    p.SetI16(9, static_cast<int16_t>(25 + k));
    p.SetU8(15, 'A');
    p.SetU8(16, static_cast<uint8_t>('A' + k % 2));
    pellon.push_back(std::move(p));
    PenRecord s(SchauerPenTable::kRecordSize);
    s.SetI16(2, static_cast<int16_t>(501 + k));
    s.SetI16(4, static_cast<int16_t>(k == 0 ? 0 : 30 + k));
    s.SetI32(6, 25500 + 1000 * k);
    schauer.push_back(std::move(s));
  }
  WritePenFile(data / "FunkiPen.dat", generation, funki);
  WritePenFile(data / "PellonP.dat", generation, pellon);
  WritePenFile(data / "SchauerP.dat", generation, schauer);
}

// The sample herd's DM5020 pens (101 ...) made into a barn of every pen type,
// with counts, weights and curves.
inline Status MakeEveryDm5020PenType(RecordFiles& records) {
  using namespace dm5020_pen;
  // Each base record is read whole first, so bytes not set below keep their stored values when
  // written back.
  const int count = records.BaseCount(DataFileId::kStiData);
  for (int k = 0; k < count; ++k) {
    PenRecord r(static_cast<size_t>(records.RecordSize(DataFileId::kStiData)));
    if (Result<size_t> read = records.ReadRecord(DataFileId::kStiData, k, r.bytes()); !read.ok()) return read.status();
    // The status cycles through these eight values by index, so record 8 gets 1 again.
    const uint8_t types[] = {1, 1, 2, 3, 4, 17, 1, 3};
    r.SetU8(kStatus, types[k % 8]);
    r.SetU8(kCountA, static_cast<uint8_t>(10 + k));
    // Weights rise by 2.5 per record from 30, so record 4 gets 40; offset 24 cycles from -2 to 2.
    r.SetF32(kWeightA, 30.0f + static_cast<float>(k) * 2.5f);
    r.SetF32(20, 1.5f + static_cast<float>(k) / 10);
    r.SetI16(24, static_cast<int16_t>(k % 5 - 2));
    r.SetI8(kCurveNorm, static_cast<int8_t>(k % 3));
    r.SetI8(31, static_cast<int8_t>(k % 4));
    r.SetI16(32, static_cast<int16_t>(20 + k));
    r.SetF32(34, 500.0f + static_cast<float>(k));
    r.SetF32(38, 2.0f);
    // The first failed read or write ends the loop; records already written stay changed.
    if (Status written = records.WriteRecord(DataFileId::kStiData, k, r.bytes()); !written.ok()) return written;
  }
  return Status::Ok();
}

}  // namespace veltrano::trugo::pen_files
