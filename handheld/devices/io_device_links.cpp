#include "handheld/devices/io_device_links.h"

namespace veltrano::trugo {

Tarq7PNet* theTarq7PNet = nullptr;
Tarq7IO* theTarq7IO = nullptr;

namespace {

constexpr int16_t kIoDevicePNet = 1;
constexpr int16_t kIoDeviceIO = 2;

// One link kind: made and started when wanted, else ended; the global
// pointer follows at once.
template <typename Link>
void SetUpLink(bool wanted, const ReaderServices& services, const std::string& port, std::unique_ptr<Link>& holder,
               Link*& global) {
  if (!wanted) {
    global = nullptr;
    holder.reset();  // the thread ends at its next step and is joined
    return;
  }
  if (!holder) {
    holder = std::make_unique<Link>(services);
    holder->StartThread();
  }
  holder->SetPort(port);
  global = holder.get();
}

}  // namespace

TarqDeviceLinks::~TarqDeviceLinks() { SetUp(0, {}); }

void TarqDeviceLinks::SetUp(int16_t io_device, const std::string& io_port) {
  SetUpLink(io_device == kIoDevicePNet, services_, io_port, pnet_, theTarq7PNet);
  SetUpLink(io_device == kIoDeviceIO, services_, io_port, io_, theTarq7IO);
}

}  // namespace veltrano::trugo
