// The dial-up component: finds an active remote-access connection, lets
// the user choose a phone-book entry (remembered in "forb.dat"), dials it,
// and hangs up what it dialled. Status lines accumulate in a text that the
// owner reads off. Method names are the component's published ones.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/dialup/ras_api.h"

namespace veltrano::transfer {

class TAutoDialer {
 public:
  // Loads the remote-access service; when it is missing (text 51) or lacks
  // calls (text 56) one message box says so and no remote-access call is
  // ever made.
  TAutoDialer();
  ~TAutoDialer();
  TAutoDialer(const TAutoDialer&) = delete;
  TAutoDialer& operator=(const TAutoDialer&) = delete;

  bool OpretForbindelse();
  void Afbryd();
  void AfbrydAlt();
  dialup::ConnectionHandle CheckForConnections();
  std::string FindOpkaldsForbindelser();
  void ForbindFormCaption(const std::string& text) { chooser_caption_ = text; }
  void ForbindFormTekst(const std::string& text) { chooser_label_ = text; }
  bool VisStatusIDlgBox(bool show) { return show_boxes_ = show; }
  std::string AflaesStatusString();

  bool connected() const { return connected_; }
  bool dialled_here() const { return dialled_here_; }
  dialup::ConnectionHandle handle() const { return handle_; }

  // The longest wait for a hung-up line to drop.
  static constexpr std::chrono::seconds kHangUpLimit{15};

 private:
  void Append(const std::string& text) { status_ += text; }
  std::string Text(int16_t index) const;
  std::string ErrorText(uint32_t error) const;

  std::unique_ptr<dialup::RasApi> ras_;  // null when remote access is unusable
  dialup::ConnectionHandle handle_ = 0;
  bool ras_ready_ = false;
  bool connected_ = false;
  bool dialled_here_ = false;
  std::string status_;
  bool show_boxes_ = false;
  std::string chooser_caption_;
  std::string chooser_label_;
};

}  // namespace veltrano::transfer
