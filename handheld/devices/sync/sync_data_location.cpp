/*
 * Each SyncDataLocation call goes straight to the wrapped DataFileSet. The folder comes from the
 * set's device root, chosen by the set's network-sync mode.
 */
#include "handheld/devices/sync/sync_data_location.h"

#include "handheld/datastore/data_file_set.h"

namespace veltrano::trugo::sync {

std::filesystem::path DataFileSetLocation::Folder() const {
  return set_.root().DataFolder(set_.NetworkSyncMode());
}

bool DataFileSetLocation::LocalDataPending() const { return set_.LocalDataPending(); }

void DataFileSetLocation::SetLocalDataPending(bool pending) { set_.SetLocalDataPending(pending); }

}  // namespace veltrano::trugo::sync
