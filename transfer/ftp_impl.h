// The automation object FTP (interface IFTP) without its bus: every method
// runs in the frame of the server (trace line, the connection keeper where
// the method needs the network, the work, and on an escaping error the
// trace line "ERROR: " + message and an AutomationError for the caller).
// Process-wide state (the FTP session, the keeper, the text source, the
// trace log) is shared by every client's object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "transfer/ftp_session.h"
#include "transfer/transfer_windows.h"

namespace veltrano::transfer {

class TFTPImpl {
 public:
  // Creates the FTP session (and with it the text source). REQUIRES:
  // `windows` outlives the object.
  explicit TFTPImpl(TransferWindows& windows);
  TFTPImpl(const TFTPImpl&) = delete;
  TFTPImpl& operator=(const TFTPImpl&) = delete;

  int16_t Connect(const std::string& server, const std::string& user, const std::string& pass);
  int16_t Disconnect();
  // Hangs up what the keeper dialled and hides the session window; the
  // caller ends the program once the answer is sent. Answers 0.
  int16_t CloseApp();
  int16_t Put(const std::string& from, const std::string& to);
  int16_t Get(const std::string& from, const std::string& to);
  int16_t Remove(const std::string& fil);
  int16_t List();
  int16_t Exists(const std::string& file);
  int16_t ChDir(const std::string& dir);
  int16_t PingHost(const std::string& host);
  int16_t GemURL(const std::string& url, const std::string& filnavn, int16_t vis_url);
  int16_t PostURL(const std::string& url, const std::string& sendfilnavn, const std::string& resultatfilnavn,
                  int16_t vis_url, int16_t mime_encoded);
  int16_t SendMail(const std::string& server, const std::string& from, const std::string& to,
                   const std::string& subject, const std::string& body, const std::string& attach);
  int16_t OpenURL(const std::string& url);
  int16_t MsgBox(const std::string& msg, const std::string& cap, int16_t flags);
  std::string HostfromURL(const std::string& url);
  void PDFRapport(int16_t nr, const std::string& filnavn);
  void SetSprog(const std::string& sprog);
  int16_t SGemURL(const std::string& url, const std::string& filnavn, int16_t vis_url);
  int16_t SPostURL(const std::string& url, const std::string& sendfilnavn, const std::string& res_filnavn,
                   int16_t vis_url, int16_t mime_encoded);
  int16_t SPostURLEx(const std::string& url, const std::string& sendfilnavn, const std::string& res_filnavn,
                     int16_t vis_url, const std::string& content);
  int16_t GemURLAuth(const std::string& url, const std::string& filnavn, int16_t vis_url,
                     const std::string& username, const std::string& password);
  std::string GetMyDocuments();
  int16_t SPostURLAuth(const std::string& url, const std::string& sendfilnavn, const std::string& res_filnavm,
                       int16_t vis_url, const std::string& content, const std::string& user,
                       const std::string& pass);

  FtpSession& session() { return session_; }

 private:
  template <typename Work>
  auto Frame(const char* trace, bool keeper, Work work) -> decltype(work());
  void TakeKeeper();
  // The shared steps of the web methods: a window, HostfromURL and PingHost
  // through the object's own methods, then the transfer when reachable.
  template <typename Transfer>
  int16_t WebTransfer(const std::string& url, bool secure, Transfer transfer);

  TransferWindows& windows_;
  FtpSession session_;
};

}  // namespace veltrano::transfer
