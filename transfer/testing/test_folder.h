// Test helpers: a program folder of its own per test (with "GB.dll" when
// asked), its "herdwise.ini", and a message host that records every box.
#pragma once

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/support/temp_dir.h"
#include "transfer/message_host.h"

namespace veltrano::transfer {

class TestProgramFolder {
 public:
  explicit TestProgramFolder(bool with_text_library = true);
  ~TestProgramFolder();
  TestProgramFolder(const TestProgramFolder&) = delete;
  TestProgramFolder& operator=(const TestProgramFolder&) = delete;

  const std::filesystem::path& path() const { return temp_.path(); }
  std::filesystem::path operator/(const std::string& name) const { return temp_ / name; }

  // Replaces "herdwise.ini" with `[Internet]` and the given lines.
  void WriteInternetSection(const std::vector<std::string>& lines) const;

  // The texts of the trace log's lines (after the error code and two blanks).
  std::vector<std::string> TraceTexts() const;

 private:
  testsupport::TempDir temp_;
};

std::string ReadWholeFile(const std::filesystem::path& path);
std::vector<std::string> ReadLines(const std::filesystem::path& path);
void WriteWholeFile(const std::filesystem::path& path, const std::string& bytes);

struct ShownBox {
  std::string text;
  std::string caption;
  int flags = 0;
};

// Installs itself as the message host for its lifetime; answers boxes from
// `answers` (then the first button) and the chooser from `choice`.
class RecordingMessageHost : public MessageHost {
 public:
  RecordingMessageHost() { SetMessageHost(this); }
  ~RecordingMessageHost() override { SetMessageHost(nullptr); }
  int Show(const std::string& text, const std::string& caption, int flags) override;
  std::optional<std::string> ChooseConnection(const std::string& caption, const std::string& label,
                                              const std::vector<std::string>& entries, int selected) override;

  std::vector<ShownBox> boxes;
  std::deque<int> answers;
  std::optional<std::string> choice;
  struct Chooser {
    std::string caption, label;
    std::vector<std::string> entries;
    int selected = -1;
  };
  std::vector<Chooser> choosers;
};

}  // namespace veltrano::transfer
