// What the synchronisation needs of the data-file set: where the files lie
// and the flag that local data waits for upload.
#pragma once

#include <filesystem>
#include <string_view>

namespace veltrano::trugo {
class DataFileSet;
}

namespace veltrano::trugo::sync {

// The settings file: uploaded with the set, never deleted, and received over
// the start of the existing one.
inline constexpr std::string_view kSettingsFileName = "Herdwise.dat";

class SyncDataLocation {
 public:
  virtual ~SyncDataLocation() = default;
  // The folder that holds the set.
  virtual std::filesystem::path Folder() const = 0;
  virtual bool LocalDataPending() const = 0;
  virtual void SetLocalDataPending(bool pending) = 0;
};

// The process's data-file set as a synchronisation location.
// REQUIRES: `set` outlives the location; its files are closed while the
// synchronisation runs.
class DataFileSetLocation : public SyncDataLocation {
 public:
  explicit DataFileSetLocation(DataFileSet& set) : set_(set) {}
  std::filesystem::path Folder() const override;
  bool LocalDataPending() const override;
  void SetLocalDataPending(bool pending) override;

 private:
  DataFileSet& set_;
};

}  // namespace veltrano::trugo::sync
