// The pen column of the work lists: the station or pen a sow stands at, from
// her feeding records where the herd has them, else her current pen.
#pragma once

#include <string>

#include "handheld/datastore/sow_record.h"
#include "handheld/feeding/common/record_files.h"

namespace veltrano::trugo {

// "---" for a sow with both a transponder station and a DM5020 pen; the
// DM5020 pen; the station number + 2000 (+ 0 without DM5020 pens); else
// empty. Without either file: the Nedap pen when set, else her current pen.
std::string PenCellText(RecordFiles& files, const SowRecord& sow);

}  // namespace veltrano::trugo
