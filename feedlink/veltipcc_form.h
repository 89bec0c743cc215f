// The main form of VeltIPCC (TVeltIPCCForm): a minimised window with the log
// memo, and the client socket to the controller. The socket's events go to
// the link (IpccLink); the form shows the log and the link's address.
#pragma once

#include <QPlainTextEdit>
#include <QTcpSocket>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "feedlink/ipcc_link.h"
#include "feedlink/link_settings.h"

namespace veltrano::feedlink {

class TVeltIPCCForm : public QWidget {
  Q_OBJECT

 public:
  // Asked when the form is about to close while clients hold objects; true
  // closes anyway. The default asks the user (yes/no, default no).
  using CloseConfirmer = std::function<bool()>;

  explicit TVeltIPCCForm(LinkSettings settings, QWidget* parent = nullptr);
  ~TVeltIPCCForm() override;

  // Opens the link; its progress arrives as socket events. Once per form.
  void Open();

  // `objects_alive` tells how many automation objects clients hold.
  void SetCloseGuard(std::function<int()> objects_alive, CloseConfirmer confirm = {});

  IpccLink& link() { return link_; }
  void LogLine(const std::string& text);

  QPlainTextEdit* Log = nullptr;

 signals:
  // The form accepted its close; the program ends.
  void closed();

 private slots:
  void sockConnecting();
  void sockConnect();
  void sockDisconnect();
  void sockRead();
  void sockError(QAbstractSocket::SocketError error);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  class SocketTransport;

  void ReadMsg();

  LinkSettings settings_;
  QTcpSocket sock;
  std::unique_ptr<SocketTransport> transport_;
  IpccLink link_;
  std::function<int()> objects_alive_;
  CloseConfirmer confirm_close_;
  bool opened_ = false;
};

// The Winsock code the log shows for a socket error.
int SocketErrorCode(QAbstractSocket::SocketError error);

}  // namespace veltrano::feedlink
