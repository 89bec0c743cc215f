/*
 * Joins a QTcpSocket to an IpccLink. The constructor hands the link a transport that writes to the
 * socket, plus hooks that log a line, put the link's address in the caption and close the window;
 * it then routes the socket's state, connected, disconnected, readyRead and error signals to the
 * link. Open makes the single connection attempt, received bytes go to the link as they come, and
 * the link does the framing. Closing is guarded by the object count set through SetCloseGuard, and
 * an accepted close emits closed.
 */
#include "feedlink/veltipcc_form.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <QMetaObject>
#include <QVBoxLayout>

#include <cstdio>

#include "platform/automation/automation_server.h"
#include "platform/codepage/codepage.h"

namespace veltrano::feedlink {

// Lets the link send without knowing about Qt. It holds a reference, so the socket must outlive
// it, which the form's member order gives.
class TVeltIPCCForm::SocketTransport : public LinkTransport {
 public:
  explicit SocketTransport(QTcpSocket& socket) : socket_(socket) {}
  int64_t Send(const std::vector<uint8_t>& bytes) override {
    // Sending while not connected sends nothing, as a closed socket does.
    if (socket_.state() != QAbstractSocket::ConnectedState) return 0;
    return socket_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
  }

 private:
  QTcpSocket& socket_;
};

// Errors not listed get 10000 plus their Qt enum value, so each still logs a distinct number.
int SocketErrorCode(QAbstractSocket::SocketError error) {
  switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return 10061;
    case QAbstractSocket::RemoteHostClosedError: return 10054;
    case QAbstractSocket::HostNotFoundError: return 11001;
    case QAbstractSocket::SocketAccessError: return 10013;
    case QAbstractSocket::SocketResourceError: return 10055;
    case QAbstractSocket::SocketTimeoutError: return 10060;
    case QAbstractSocket::NetworkError: return 10065;
    case QAbstractSocket::AddressInUseError: return 10048;
    case QAbstractSocket::SocketAddressNotAvailableError: return 10049;
    case QAbstractSocket::UnsupportedSocketOperationError: return 10045;
    default: return 10000 + static_cast<int>(error);
  }
}

// The initializers rely on declaration order: sock is built before transport_ refers to it, and
// transport_ is built before link_ takes it.
TVeltIPCCForm::TVeltIPCCForm(LinkSettings settings, QWidget* parent)
    : QWidget(parent),
      settings_(std::move(settings)),
      transport_(std::make_unique<SocketTransport>(sock)),
      link_(*transport_, LinkHooks{
                             [this](const std::string& line) { LogLine(line); },
                             [this](uint8_t address) {
                               setWindowTitle(QStringLiteral("VeltIPCC [AppID: %1]").arg(address));
                             },
                             // Posted, so the message in hand is finished first.
                             [this] { QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection); },
                         }) {
  setWindowTitle(QStringLiteral("VeltIPCC"));
  resize(139, 107);
  setFont(QFont(QStringLiteral("MS Sans Serif")));
  Log = new QPlainTextEdit(this);
  Log->setReadOnly(true);
  Log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QPalette palette = Log->palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::Button));
  Log->setPalette(palette);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Log);

  connect(&sock, &QAbstractSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
    if (state == QAbstractSocket::ConnectingState) sockConnecting();
  });
  connect(&sock, &QAbstractSocket::connected, this, &TVeltIPCCForm::sockConnect);
  connect(&sock, &QAbstractSocket::disconnected, this, &TVeltIPCCForm::sockDisconnect);
  connect(&sock, &QIODevice::readyRead, this, &TVeltIPCCForm::sockRead);
  connect(&sock, &QAbstractSocket::errorOccurred, this, &TVeltIPCCForm::sockError);
}

TVeltIPCCForm::~TVeltIPCCForm() {
  // The body runs before members are destroyed. Cutting the connections first keeps any signals
  // that abort emits from reaching link_ and Log while the form is being torn down.
  sock.disconnect(this);
  sock.abort();
}

void TVeltIPCCForm::Open() {
  if (opened_) return;
  // This is set before the port check, so a bad port also uses up the one attempt; for 70000 the
  // log gets the code of SocketAddressNotAvailableError and the port line, and no connection is
  // tried.
  opened_ = true;
  if (settings_.port < 1 || settings_.port > 65535) {
    LogLine("Error!    Code: " + std::to_string(SocketErrorCode(QAbstractSocket::SocketAddressNotAvailableError)));
    LogLine("IpccIpPort " + std::to_string(settings_.port) + " is not a port number");
    return;
  }
  sock.connectToHost(QString::fromStdString(settings_.host), static_cast<quint16>(settings_.port));
}

void TVeltIPCCForm::SetCloseGuard(std::function<int()> objects_alive, CloseConfirmer confirm) {
  objects_alive_ = std::move(objects_alive);
  confirm_close_ = std::move(confirm);
}

void TVeltIPCCForm::LogLine(const std::string& text) {
  // Log text is taken as Windows-1252 bytes. sockError converts Qt's text the other way, so every
  // line passes through here in the same way.
  const std::string utf8 = codepage::ToUtf8(text, codepage::CodePage::kCp1252);
  Log->appendPlainText(QString::fromStdString(utf8));
  // Mirrored on standard output, for a server that runs without a screen.
  std::printf("%s\n", utf8.c_str());
  // Without the flush, output to a pipe stays buffered, and a reader of the log would not see
  // lines as they are written.
  std::fflush(stdout);
}

void TVeltIPCCForm::sockConnecting() { link_.OnConnecting(); }
void TVeltIPCCForm::sockConnect() { link_.OnConnected(); }
void TVeltIPCCForm::sockDisconnect() { link_.OnDisconnected(); }
void TVeltIPCCForm::sockRead() { ReadMsg(); }

void TVeltIPCCForm::ReadMsg() {
  // readAll takes everything buffered, so several readyRead signals merged into one lose nothing.
  // The link keeps partial messages until the rest arrives.
  const QByteArray bytes = sock.readAll();
  link_.OnData(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
}

void TVeltIPCCForm::sockError(QAbstractSocket::SocketError error) {
  // The controller closing its end is a disconnection, not an error.
  if (error == QAbstractSocket::RemoteHostClosedError) return;
  const int code = SocketErrorCode(error);
  // The link hears of the error before the line below is written, so its own log line comes first,
  // as in the code line for 10061 followed by "Socket error 10061".
  link_.OnError(code);
  LogLine("Socket error " + std::to_string(code) + ": " +
          codepage::FromUtf8(sock.errorString().toStdString(), codepage::CodePage::kCp1252));
}

void TVeltIPCCForm::closeEvent(QCloseEvent* event) {
  // With no guard set, or with no objects held, the close goes through without a question.
  if (objects_alive_ && objects_alive_() > 0) {
    const bool close_anyway = confirm_close_ ? confirm_close_() : QMessageBox::warning(
        this, QString::fromLatin1(automation::kCloseWarningCaption),
        QString::fromLatin1(automation::kCloseWarningText), QMessageBox::Yes | QMessageBox::No,
        QMessageBox::No) == QMessageBox::Yes;
    if (!close_anyway) {
      event->ignore();
      return;
    }
  }
  event->accept();
  // This is emitted only for an accepted close. main quits on it, since closing the last window
  // does not quit.
  emit closed();
}

}  // namespace veltrano::feedlink
