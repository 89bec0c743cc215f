// Switching synchronisation over the network on or off moves the data-file
// set between "My Documents" and the program folder: journalled in the folder
// the set leaves, the files moved, then the new mode stored in the registry,
// which decides where the next start looks for the set. The files of a set
// have fixed names, so a start after a crash needs no journal to finish or
// undo the switch: it puts every file of the set in the folder of the mode
// the registry names.
#pragma once

#include <functional>
#include <string>

#include "handheld/datastore/data_file_set.h"
#include "handheld/datastore/file_system.h"
#include "platform/base/status.h"

namespace veltrano::trugo::sync {

// Moves the files of `files` (closed; its settings file, the files of its
// last opening and the text lists) to the folder of the mode `to_network`,
// then calls `store_mode` to store that mode; the set's mode changes once it
// succeeded. A failure (the journal cannot be written, a file of that name
// lies in the other folder already, or `store_mode` fails) moves the files
// back and the mode stays; its text names the cause, then says that the
// files were not moved (or, when moving them back failed too, that the next
// start puts them back).
// REQUIRES: `to_network` differs from files.NetworkSyncMode(); when
// `store_mode` fails, the registry still names the old mode.
Status SwitchDataFolder(FileSystem& fs, DataFileSet& files, bool to_network, const std::function<Status()>& store_mode);

// What the start's settling leaves: the texts to show the user, one a line
// (empty when there is nothing to say), and whether the set lies whole in the
// data folder. A set that is not whole must not be opened: its missing files
// lie in the other folder.
struct StartSettlement {
  std::string report;
  bool set_whole = true;
};

// At start, before the set is opened, with `network_mode` the mode the
// registry names: every file of a set found in the folder of the other mode
// is moved to the data folder of `network_mode`; one whose name is taken
// there stays where it is, both are kept, and it is reported. Then a whole
// switch journal in either folder is removed, and a journal in the other
// folder that is not whole is reported and removed (one in the data folder
// is the data folder's own matter). A file that cannot be moved is reported
// and leaves the set not whole, and the journals as they are.
StartSettlement FinishInterruptedModeSwitch(FileSystem& fs, const DeviceRoot& root, bool network_mode);

// Everything the start settles before the set opens: an interrupted switch,
// then an interrupted install or deletion in the data folder of
// `network_mode`.
StartSettlement FinishInterruptedChangesAtStart(FileSystem& fs, const DeviceRoot& root, bool network_mode);

}  // namespace veltrano::trugo::sync
