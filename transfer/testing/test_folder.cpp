/*
 * Gives each test its own temporary program folder, optionally holding a copy of the text library,
 * and points both the program folder and the trace log at it. The constructor and destructor each
 * reset the trace log, so trace lines land only in the folder in use. The file helpers read and
 * write whole files as raw bytes. RecordingMessageHost keeps every box and chooser call and
 * answers from its queues.
 */
#include "transfer/testing/test_folder.h"

#include <fstream>
#include <sstream>

#include "transfer/program_folder.h"
#include "transfer/trace_log.h"

namespace veltrano::transfer {

TestProgramFolder::TestProgramFolder(bool with_text_library) {
  if (with_text_library) std::filesystem::copy_file(GB_DLL_PATH, temp_ / "GB.dll");
  SetProgramFolder(temp_.path().string());
  // After the folder is set, so the next trace line opens "veltftp.log" in this folder and not in
  // the previous one.
  ResetTraceLogForTest();
}

TestProgramFolder::~TestProgramFolder() {
  // Closed before the folder is cleared, so the next test's first trace line reopens the log in
  // its own folder.
  ResetTraceLogForTest();
  SetProgramFolder("");
}

void TestProgramFolder::WriteInternetSection(const std::vector<std::string>& lines) const {
  // Lines end in "\r\n".
  std::string text = "[Internet]\r\n";
  for (const auto& line : lines) text += line + "\r\n";
  WriteWholeFile(temp_ / "herdwise.ini", text);
}

std::vector<std::string> TestProgramFolder::TraceTexts() const {
  std::vector<std::string> texts;
  for (const auto& line : ReadLines(temp_ / "veltftp.log")) {
    // Strips the error code and the two blanks, e.g. "0  opstart" gives "opstart"; a line without
    // two blanks stays whole.
    auto gap = line.find("  ");
    texts.push_back(gap == std::string::npos ? line : line.substr(gap + 2));
  }
  return texts;
}

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void WriteWholeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

int RecordingMessageHost::Show(const std::string& text, const std::string& caption, int flags) {
  boxes.push_back({text, caption, flags});
  // Queued answers are used front first; once they run out, FirstButton(flags) answers.
  if (answers.empty()) return FirstButton(flags);
  const int answer = answers.front();
  answers.pop_front();
  return answer;
}

std::optional<std::string> RecordingMessageHost::ChooseConnection(const std::string& caption, const std::string& label,
                                                                  const std::vector<std::string>& entries,
                                                                  int selected) {
  choosers.push_back({caption, label, entries, selected});
  // The same choice answers every chooser; it is not used up.
  return choice;
}

}  // namespace veltrano::transfer
