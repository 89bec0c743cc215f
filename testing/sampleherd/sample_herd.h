// Writes a consistent data-file set of a chosen size, made from a seed: the
// same options always give the same bytes. Tests, benchmarks and manual runs
// of the handheld use it in place of data from the desktop program. Each
// sow's events follow her cycle in date order and her status follows from
// them; young stock, gilts, orders, test batches, work-list rules and marks
// give every screen of the main menu rows to show.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/status.h"

namespace veltrano::sampleherd {

struct SampleHerdOptions {
  std::filesystem::path root;  // device root; the files go to its data location
  bool network = false;        // data location: the program folder instead of My Documents
  int sows = 200;              // sows in "Soer.dat", appended ones included
  int appended = 20;           // of those, sows appended on the handheld
  int events = 2000;           // records in "Haen.dat" (5% of them appended on the handheld)
  int handheld_events = -1;    // of those, appended on the handheld; -1: 5%
  int gilts = 30;              // gilts in "Polte.dat"; 0 leaves out every gilt file
  bool gilt_stations = false;  // with gilts: "PTrans.dat", "PBesog.dat" and "PBehand.dat"
  int pens = 24;               // DM5020 pens in "StiData.dat"; 0 leaves out the pen files
  bool stations = true;        // "Trans.dat" and "Besog.dat"
  int young_stock = 12;        // registrations in "Ungdyr.dat"
  uint32_t seed = 1;
  int32_t generation = 1;      // generation of every file
  int16_t today = 16800;       // the day the herd's dates lead up to (DayNumber)
};

// What was written, for callers that check it.
struct SampleHerdSummary {
  std::filesystem::path data_folder;
  std::vector<std::string> files;         // names written, in the order of the set
  std::vector<std::string> sow_numbers;   // every sow number, in file order
};

Result<SampleHerdSummary> WriteSampleHerd(const SampleHerdOptions& options);

}  // namespace veltrano::sampleherd
