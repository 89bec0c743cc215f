// Switching synchronisation over the network on or off moves the data-file
// set between "My Documents" and the program folder. The move is one change
// that a crash cannot split: journalled in the folder the set leaves, the
// files moved, then the new mode stored in the registry, which decides
// where the next start looks for the set. A start after a crash finishes the
// switch when the registry names the new mode and undoes it otherwise, so
// the set lies whole in the folder the start opens.
#pragma once

#include <functional>

#include "handheld/datastore/data_file_set.h"
#include "handheld/datastore/file_system.h"
#include "platform/base/status.h"

namespace veltrano::trugo::sync {

// Moves the files of `files` (closed; its settings file, the files of its
// last opening and the text lists) to the folder of the mode `to_network`,
// then calls `store_mode` to store that mode; the set's mode changes once it
// succeeded. A failure (the journal cannot be written, a file of that name
// lies in the other folder already, or `store_mode` fails) moves the files
// back and names the cause; the mode stays.
// REQUIRES: `to_network` differs from files.NetworkSyncMode(); when
// `store_mode` fails, the registry still names the old mode.
Status SwitchDataFolder(FileSystem& fs, DataFileSet& files, bool to_network, const std::function<Status()>& store_mode);

// At start, before the set is opened: settles a switch that a crash cut
// short, forward when `network_mode` (as the registry says) is the mode the
// switch went to, back otherwise. A journal that does not fit the files is
// reported and nothing is moved.
Status FinishInterruptedModeSwitch(FileSystem& fs, const DeviceRoot& root, bool network_mode);

// Everything the start settles before the set opens: an interrupted switch,
// then an interrupted install or deletion in the data folder of
// `network_mode`. The failures' texts, one a line.
Status FinishInterruptedChangesAtStart(FileSystem& fs, const DeviceRoot& root, bool network_mode);

}  // namespace veltrano::trugo::sync
