// The sow work list's functions menu and what its entries do to the list
// and the files: removing rows, the "*.txs" list files, loading by pen,
// setting pen and farm for every listed sow, creating sows in series and
// the bulk registrations.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "handheld/registers/worklist/sow_work_list.h"
#include "platform/base/status.h"

namespace veltrano::trugo {

// Command ids of the functions menu (the entries' text rows of table 1).
namespace work_list_commands {
inline constexpr int kRemoveDone = 20, kRemoveNotDone = 21;
inline constexpr int kWeaning = 4, kSupplementary = 6, kMedicine = 7;
inline constexpr int kSave = 22, kCreate = 11, kLoad = 23, kLoadByPen = 38;
inline constexpr int kTransponder = 25, kDm5020 = 30, kSetPen = 24, kSetFarm = 36;
}  // namespace work_list_commands

struct FunctionsMenuItem {
  int command = 0;  // 0 for a separator or a sub-menu
  std::string text;  // 8-bit
  std::vector<FunctionsMenuItem> items;  // a sub-menu's entries
  bool separator() const { return command == 0 && text.empty(); }
};

std::vector<FunctionsMenuItem> BuildFunctionsMenu(const SowWorkList& list);

// Deletes every ticked (or every unticked) row; the done counter becomes 0
// (or the rows left), the piglet counters stay.
void RemoveRows(SowWorkList& list, bool ticked);

// One "*.txs" line per row: "%s;%s; %s, %s" and CR LF.
Status SaveListFile(SowWorkList& list, const std::filesystem::path& path);
// The rows of a list file, from row 1 on; unknown numbers are skipped. Lines
// may end in CR LF or LF alone.
Status LoadListFile(SowWorkList& list, const std::filesystem::path& path);

// Appends every sow standing in `pen` who is not listed yet, in file order.
void LoadByPen(SowWorkList& list, std::string_view pen);

Status SetPenOfListed(SowWorkList& list, std::string_view pen);
Status SetFarmOfListed(SowWorkList& list, int16_t farm);

// The highest numeric sow number + 1, or 0 when there is none.
int NextFreeSowNumber(const SowTable& table);

struct SowSeries {
  int first = 0;
  int count = 0;
  bool edit_each = true;  // the sow card opens for every sow, else for the first
};
// Opens the card on a created sow in master-data mode; false when the user
// cancelled it, which ends the series.
using OpenCreatedSow = std::function<bool(int sow_index)>;
// Creates the sows of the series and gives each a row. A number already
// taken stops the creation before anything is written ("Soen %s findes
// allerede" with the number).
Status CreateSows(SowWorkList& list, const SowSeries& series, const OpenCreatedSow& open_card);

// Why a sow of a bulk registration got no event: 8-bit text-table texts in
// the user's language, one a line.
struct SkippedSow {
  int row = 0;
  std::string reason;
};

// Weaning of every listed sow: her piglets, weight x piglets, the pen moved
// to; she becomes weaned today.
Status BulkWeaning(SowWorkList& list, std::string_view weight, std::string_view to_pen,
                   std::vector<SkippedSow>* skipped);
Status BulkSupplementary(SowWorkList& list, std::string_view code, std::string_view count,
                         std::vector<SkippedSow>* skipped);

struct BulkMedicineInput {
  int32_t journal = 0;
  std::string amount;
  bool per_pig = false;  // "Grise": the amount is per pig, pigs asked per farrowed sow
};
// Asks a farrowed sow's pigs (preset with her piglets); nullopt cancels her.
using AskPigs = std::function<std::optional<int>(int row, int piglets)>;
// Registers the treatment course of the event about to be appended at
// `position` in `set`; false refuses the sow (the user was told why), an
// error stops the registration. Called only when Behand.dat is present.
using RegisterTreatment = std::function<Result<bool>(DataFileSet& set, int16_t sow_file_number, int day,
                                                     int32_t journal, int64_t position)>;
// The treatment-course registration the program installs with its screens;
// while none is installed, a bulk medicine skips every sow of a herd that
// keeps treatment courses rather than leave her course behind.
void SetSowTreatmentRegistrar(RegisterTreatment registrar);
const RegisterTreatment& SowTreatmentRegistrar();

Status BulkMedicine(SowWorkList& list, const BulkMedicineInput& input, const AskPigs& ask_pigs,
                    const RegisterTreatment& register_treatment, std::vector<SkippedSow>* skipped);

}  // namespace veltrano::trugo
