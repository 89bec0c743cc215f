/*
 * Maps the handheld's port names to device paths through the registry and drives those devices as
 * raw, exclusively locked terminals. The descriptor is non-blocking, so Read and Write wait only
 * in poll, against a deadline computed once per call from the stored SerialTimeouts.
 * TermiosPortOpener::Open maps the name and then calls OpenPath; Configure and SetTimeouts follow,
 * and until SetTimeouts succeeds the default SerialTimeouts values apply.
 */
#include "handheld/devices/serial_port_termios.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace veltrano::trugo {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Reads errno at the moment of the call, so it must run before anything else can change errno.
std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

int RemainingMs(SteadyClock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
  // Clamped at zero because poll treats a negative time-out as waiting without end.
  return left < 0 ? 0 : static_cast<int>(left);
}

}  // namespace

bool IsReaderPortName(std::string_view name) {
  // Length 5 or 6 allows one or two digits: "COM8:" has one and "COM12:" two, while "COM:" (4) and
  // "COM123:" (7) fail here.
  if (name.size() < 5 || name.size() > 6 || name.back() != ':') return false;
  const std::string_view prefix = name.substr(0, 3);
  if (prefix != "COM" && prefix != "BTC") return false;
  for (char c : name.substr(3, name.size() - 4)) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

Result<std::filesystem::path> MapReaderPortName(const registry::Registry& registry, std::string_view name) {
  if (!IsReaderPortName(name)) {
    return Status::InvalidArgument("\"" + std::string(name) + "\" is not a port name of the form COMn: or BTCn:");
  }
  auto value = registry.QueryValue(kSerialPortMapKey, name);
  if (!value.ok()) {
    // A lookup error of kind NotFound means the key itself is missing, which is reported as no
    // table; other errors pass through unchanged.
    if (value.status().IsNotFound()) return Status::NotFound("no serial port table in the registry");
    return value.status();
  }
  if (!value->has_value() || (*value)->type != registry::ValueType::kString) {
    return Status::NotFound("port \"" + std::string(name) + "\" is not in the serial port table");
  }
  std::filesystem::path path((*value)->text);
  if (!path.is_absolute()) {
    return Status::InvalidArgument("port \"" + std::string(name) + "\" maps to a relative path");
  }
  return path;
}

Result<std::unique_ptr<TermiosSerialPort>> TermiosSerialPort::OpenPath(const std::filesystem::path& path) {
  // O_NONBLOCK keeps the open and later reads from waiting, and O_NOCTTY keeps the port from
  // becoming the controlling terminal.
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return Status::NotFound(Errno("cannot open " + path.string()));
    return Status::IoError(Errno("cannot open " + path.string()));
  }
  if (!::isatty(fd)) {
    ::close(fd);
    return Status::InvalidArgument(path.string() + " is not a terminal");
  }
  // The lock is tried without waiting, so a second open of a held port fails at once with
  // kUnavailable; each failure path closes fd first.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return Status::Unavailable(path.string() + " is in use");
  }
  return std::unique_ptr<TermiosSerialPort>(new TermiosSerialPort(fd));
}

TermiosSerialPort::~TermiosSerialPort() { ::close(fd_); }

Status TermiosSerialPort::Configure(const SerialLineSettings& settings) {
  speed_t speed;
  switch (settings.baud) {
    case 9600: speed = B9600; break;
    case 19200: speed = B19200; break;
    case 38400: speed = B38400; break;
    case 57600: speed = B57600; break;
    case 115200: speed = B115200; break;
    default: return Status::InvalidArgument("unsupported baud rate " + std::to_string(settings.baud));
  }
  termios tio{};
  if (::tcgetattr(fd_, &tio) != 0) return Status::IoError(Errno("cannot read the line settings"));
  ::cfmakeraw(&tio);  // binary, 8 data bits, no parity, null bytes kept
  tio.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS);
  tio.c_cflag |= CS8 | CREAD | CLOCAL;
  tio.c_iflag &= ~(IXON | IXOFF | IXANY);
  // VMIN and VTIME of zero make read return whatever has arrived, even nothing; the waiting is
  // done by poll.
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0 || ::tcsetattr(fd_, TCSANOW, &tio) != 0) {
    return Status::IoError(Errno("the port refused its line settings"));
  }
  // DTR and RTS on. A pseudo-terminal or a Bluetooth serial link may have no
  // modem lines; that does not make the port unusable.
  int lines = TIOCM_DTR | TIOCM_RTS;
  (void)::ioctl(fd_, TIOCMBIS, &lines);
  return Status::Ok();
}

Status TermiosSerialPort::SetTimeouts(const SerialTimeouts& timeouts) {
  // Only whole-operation deadlines are implemented, so an interval time-out is refused rather than
  // ignored.
  if (timeouts.read_interval != SerialTimeouts::kNoInterval) {
    return Status::InvalidArgument("read interval time-outs are not supported");
  }
  timeouts_ = timeouts;
  return Status::Ok();
}

Result<size_t> TermiosSerialPort::Read(std::span<uint8_t> buffer) {
  // The deadline is fixed once for the whole request: six bytes at the defaults give 25 * 6 + 200
  // = 350 ms, shared by every poll in the loop.
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeouts_.ReadBound(buffer.size()));
  size_t got = 0;
  while (got < buffer.size()) {
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, RemainingMs(deadline));
    if (ready < 0) {
      if (errno == EINTR) continue;
      return Status::IoError(Errno("poll on the port failed"));
    }
    if (ready == 0) break;  // time-out
    const ssize_t n = ::read(fd_, buffer.data() + got, buffer.size() - got);
    if (n > 0) {
      got += static_cast<size_t>(n);
      continue;
    }
    // EAGAIN and EINTR are retried; a read of 0 or any other error is taken as a hang-up.
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    // End of file or EIO: the other side hung up.
    if (got > 0) break;
    return Status::Unavailable("the port hung up");
  }
  return got;
}

Result<size_t> TermiosSerialPort::Write(std::span<const uint8_t> bytes) {
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeouts_.WriteBound(bytes.size()));
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + sent, bytes.size() - sent);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    // Any error other than EAGAIN or EINTR ends the write, with the partial count if something
    // went out and as kUnavailable otherwise.
    if (n < 0 && errno != EAGAIN && errno != EINTR) {
      if (sent > 0) break;
      return Status::Unavailable(Errno("write to the port failed"));
    }
    // While the output buffer is full, poll waits for room until the deadline, e.g. 25 * 4 + 100 =
    // 200 ms for four bytes; at the deadline the count sent so far is returned.
    pollfd p{fd_, POLLOUT, 0};
    const int left = RemainingMs(deadline);
    if (left == 0 || ::poll(&p, 1, left) == 0) break;  // time-out
  }
  return sent;
}

void TermiosSerialPort::DiscardInput() { ::tcflush(fd_, TCIFLUSH); }

Result<std::unique_ptr<SerialPort>> TermiosPortOpener::Open(const std::string& name) {
  auto path = MapReaderPortName(registry_, name);
  // Errors of either step are passed on with their kinds unchanged.
  if (!path.ok()) return path.status();
  auto port = TermiosSerialPort::OpenPath(*path);
  if (!port.ok()) return port.status();
  return std::unique_ptr<SerialPort>(std::move(port).value());
}

}  // namespace veltrano::trugo
