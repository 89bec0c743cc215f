// The status line of the HTTP and HTTPS windows: "Connected to ...", the
// bytes moved so far (texts 38, 39, 41, 42 of the text library) and, while
// sending, the rate in kilobytes (of 1000 bytes) per second.
#pragma once

#include <cstdint>
#include <string>

namespace veltrano::transfer {

class HttpView {
 public:
  virtual ~HttpView() = default;
  // Caption and the label above the address box (UTF-8).
  virtual void SetTexts(const std::string& caption, const std::string& label) = 0;
  // Shows the address, or hides the box and its label.
  virtual void ShowAddress(bool show, const std::string& url) = 0;
  virtual void SetProgress(int maximum, int position) = 0;
  virtual void SetStatus(const std::string& text) = 0;
  virtual void SetVisible(bool visible) = 0;
};

// Fills the placeholders of a library text: each "%d" in turn takes the
// next number, "%%" is one "%", anything else is copied as it stands (so a
// translated text can never make the formatting read what is not there).
std::string FormatCounts(const std::string& format, int64_t first, int64_t second = 0);

class HttpProgress {
 public:
  // `secure` selects the HTTPS rules (no 1000-byte threshold, no size
  // comparison, the rate from the third send event on without the 2-second
  // wait). REQUIRES: `view` (nullptr: none) outlives this object.
  HttpProgress(bool secure, bool show_url, HttpView* view);

  void Connected(const std::string& host);
  void WorkBegin(int64_t expected_size);
  // `count`: bytes moved so far in this direction. Returns the status text.
  std::string Work(bool receiving, int64_t count);

  int32_t work_events() const { return work_events_; }

 private:
  bool secure_;
  bool show_url_;
  HttpView* view_;
  uint64_t start_ms_ = 0;
  int32_t work_events_ = 0;
  int32_t expected_ = 0;
};

}  // namespace veltrano::transfer
