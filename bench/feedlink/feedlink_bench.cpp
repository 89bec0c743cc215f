// Data messages from the controller through veltipcc's queue and out by
// ChkData, beside a bare loopback echo of the same bytes and the link's own
// parsing without a socket. The veltipcc program runs on a private session
// bus; the benchmark plays the controller on 127.0.0.1.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <thread>

#include "feedlink/ipcc_impl.h"
#include "feedlink/ipcc_link.h"
#include "platform/automation/testing/private_bus.h"
#include "testing/support/temp_dir.h"

namespace {

namespace feedlink = veltrano::feedlink;

constexpr int kBatch = 1000;        // messages per iteration
constexpr size_t kPayloadSize = 8;  // a typical short data message

// kBatch data messages (316) as the controller sends them.
std::vector<uint8_t> Batch() {
  // One message object is reused, with its payload refilled as eight copies of i's low byte, so
  // from i = 256 on the values start again from 0. The encoded messages are joined into one stream
  // that the controller writes in one go.
  feedlink::TIPCCMsg message;
  message.id = feedlink::kDataFromDevice;
  message.source = feedlink::kControllerAddress;
  std::vector<uint8_t> stream;
  for (int i = 0; i < kBatch; ++i) {
    message.payload.assign(kPayloadSize, static_cast<uint8_t>(i));
    const std::vector<uint8_t> wire = feedlink::EncodeMsg(message);
    stream.insert(stream.end(), wire.begin(), wire.end());
  }
  return stream;
}

// veltipcc on a private bus, connected to a controller socket of ours.
struct Setup {
  // Members are destroyed in reverse order, so the temporary directory goes last, after the bus
  // and the sockets.
  veltrano::testsupport::TempDir temp;
  std::unique_ptr<veltrano::automation::testing::PrivateBus> bus;
  QTcpServer listener;
  QProcess server;
  QTcpSocket* controller = nullptr;
  bool ok = false;

  // The listener must be bound first, because its port goes into the ini file that veltipcc reads
  // at start. Each step that fails returns with `ok` still false.
  Setup() {
    if (!listener.listen(QHostAddress::LocalHost)) return;
    std::filesystem::create_directories(temp / "windows");
    std::ofstream(temp / "windows" / "NetIpccIpccSettings.ini")
        << "[SocketSettings]\nIpccIpAddress=127.0.0.1\nIpccIpPort=" << listener.serverPort() << "\n";
    auto started = veltrano::automation::testing::PrivateBus::Start(temp / "data");
    if (!started.ok()) return;
    bus = std::move(*started);
    // The environment points veltipcc at the private bus and at the temporary windows, registry
    // and data locations.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus->address());
    environment.insert(QStringLiteral("VELTRANO_WINDOWS_DIR"), QString::fromStdString((temp / "windows").string()));
    environment.insert(QStringLiteral("VELTRANO_REGISTRY"), QString::fromStdString((temp / "registry.reg").string()));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString((temp / "data").string()));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    server.setProcessEnvironment(environment);
    server.setStandardOutputFile(QProcess::nullDevice());
    server.start(QStringLiteral(VELTIPCC_PROGRAM), {QStringLiteral("/Embedding")});
    // Waits up to 20 s for veltipcc to connect to our controller socket.
    if (!listener.waitForNewConnection(20000)) return;
    controller = listener.nextPendingConnection();
    // Low delay turns off Nagle's algorithm, so small writes are not held back.
    controller->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // These six bytes are written to veltipcc as soon as it connects, before any batch.
    const QByteArray assign("\x03\x00\x07\x01\x00\x00", 6);
    controller->write(assign);
    controller->waitForBytesWritten(5000);
    // The benchmarks' clients look up their bus connection by this name.
    bus->Connect(QStringLiteral("bench"));
    ok = true;
  }
  // veltipcc is killed rather than asked to stop, and waited on for up to 5 s.
  ~Setup() {
    server.kill();
    server.waitForFinished(5000);
  }
};

// Built on first use and shared by the two benchmarks that talk to veltipcc; the loopback and
// queue-only benchmarks never build it.
Setup& TheSetup() {
  static Setup setup;
  return setup;
}

QDBusMessage ChkDataCall() {
  QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(feedlink::kBusName),
                                                     QString::fromLatin1(feedlink::kObjectPath),
                                                     QString::fromLatin1(feedlink::kInterfaceName),
                                                     QStringLiteral("ChkData"));
  // The call carries a short 0 and an empty string; the reply's first argument is read as the
  // length of the message taken.
  call.setArguments({QVariant::fromValue<short>(0), QString()});
  return call;
}

// Controller writes a batch; a client takes every message out by ChkData,
// with `state.range(0)` calls in flight (1: one call at a time, as a polling
// desktop program makes them).
void BM_ControllerToChkData(benchmark::State& state) {
  Setup& setup = TheSetup();
  if (!setup.ok) {
    state.SkipWithError("veltipcc could not be started");
    return;
  }
  const std::vector<uint8_t> batch = Batch();
  const QDBusConnection client(QStringLiteral("bench"));
  const QDBusMessage call = ChkDataCall();
  const int in_flight = static_cast<int>(state.range(0));
  int64_t empty_polls = 0;
  for (auto _ : state) {
    // Qt buffers the write, so the loop waits until every byte has left before polling starts.
    setup.controller->write(reinterpret_cast<const char*>(batch.data()), static_cast<qint64>(batch.size()));
    while (setup.controller->bytesToWrite() > 0) setup.controller->waitForBytesWritten(5000);
    int taken = 0;
    while (taken < kBatch) {
      std::vector<QDBusPendingCall> calls;
      // Calls issued per round are the smaller of `in_flight` and the messages still to take; with
      // 16 in flight and 990 taken, 10 calls go out.
      for (int i = 0; i < std::min(in_flight, kBatch - taken); ++i) calls.push_back(client.asyncCall(call, 25000));
      for (QDBusPendingCall& pending : calls) {
        pending.waitForFinished();
        const QDBusMessage reply = pending.reply();
        if (reply.type() != QDBusMessage::ReplyMessage) {
          state.SkipWithError("ChkData failed");
          return;
        }
        // A reply whose first argument equals the payload length counts as a message taken; any
        // other reply is an empty poll, and polling goes on until kBatch are taken.
        if (reply.arguments().value(0).toInt() == static_cast<int>(kPayloadSize)) {
          ++taken;
        } else {
          ++empty_polls;
        }
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  state.counters["empty_polls"] = static_cast<double>(empty_polls);
}
BENCHMARK(BM_ControllerToChkData)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

// One ChkData round trip on an empty queue: the bus's share of the above.
void BM_ChkDataRoundTrip(benchmark::State& state) {
  Setup& setup = TheSetup();
  if (!setup.ok) {
    state.SkipWithError("veltipcc could not be started");
    return;
  }
  const QDBusConnection client(QStringLiteral("bench"));
  const QDBusMessage call = ChkDataCall();
  // Each call blocks until its reply, up to 25 s.
  for (auto _ : state) benchmark::DoNotOptimize(client.call(call, QDBus::Block, 25000));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChkDataRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same bytes through a bare loopback TCP echo.
void BM_LoopbackEcho(benchmark::State& state) {
  const std::vector<uint8_t> batch = Batch();
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The address is zeroed, so bind takes port 0 and the system picks a free one; getsockname
  // writes it back into `address` for connect.
  socklen_t length = sizeof address;
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    state.SkipWithError("no loopback socket");
    close(listener);
    return;
  }
  // The echo thread accepts one peer and sends back each received chunk in full, until recv
  // returns 0 or fails.
  std::thread echo([listener] {
    const int peer = accept(listener, nullptr, nullptr);
    char buffer[65536];
    for (ssize_t got; (got = recv(peer, buffer, sizeof buffer, 0)) > 0;) {
      for (ssize_t sent = 0; sent < got;) {
        const ssize_t n = send(peer, buffer + sent, static_cast<size_t>(got - sent), 0);
        if (n <= 0) break;
        sent += n;
      }
    }
    close(peer);
  });
  const int client = socket(AF_INET, SOCK_STREAM, 0);
  if (connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    state.SkipWithError("cannot connect");
  } else {
    std::vector<uint8_t> back(batch.size());
    for (auto _ : state) {
      // The whole batch is sent before any byte is read back, and the iteration ends when as many
      // bytes have come back.
      for (size_t sent = 0; sent < batch.size();) {
        const ssize_t n = send(client, batch.data() + sent, batch.size() - sent, 0);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
      }
      for (size_t got = 0; got < back.size();) {
        const ssize_t n = recv(client, back.data() + got, back.size() - got, 0);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
      }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
  }
  // Shutting the client down makes the echo thread's recv return 0, so join can finish.
  shutdown(client, SHUT_RDWR);
  close(client);
  echo.join();
  close(listener);
}
BENCHMARK(BM_LoopbackEcho)->Unit(benchmark::kMillisecond)->UseRealTime();

// The link's own share: reassembly, queue and hexadecimal text, no socket.
void BM_LinkQueueOnly(benchmark::State& state) {
  // A transport whose Send sends nothing and returns 0.
  struct NoTransport : feedlink::LinkTransport {
    int64_t Send(const std::vector<uint8_t>&) override { return 0; }
  } transport;
  feedlink::IpccLink link(transport, {});
  const std::vector<uint8_t> batch = Batch();
  int16_t len = 0;
  std::string data;
  for (auto _ : state) {
    // The whole batch arrives as one chunk, followed by exactly kBatch pops.
    link.OnData(batch.data(), batch.size());
    for (int i = 0; i < kBatch; ++i) link.PopDataMessage(len, data);
    benchmark::DoNotOptimize(data);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_LinkQueueOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The application object exists before any benchmark makes the Qt process, socket and D-Bus
  // objects.
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
