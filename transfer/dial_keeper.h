// The connection keeper: one per process. On first use it pings a reference
// host (setting PingReferenceHost) to decide whether the machine is online;
// when it is not, it tries once per process to dial up.
#pragma once

#include <memory>

#include "transfer/auto_dialer.h"

namespace veltrano::transfer {

// The reference host when the setting is missing.
inline constexpr char kDefaultReferenceHost[] = "www.google.com";

class TDialSingleton {
 public:
  // The keeper, created (and its online test made) on first use.
  static TDialSingleton& Instance();
  // Hangs up what this keeper dialled and forgets the instance (CloseApp).
  static void Release();
  // True when the keeper exists.
  static bool Exists();

  bool CheckOnline();
  bool EnsureConnected();
  void HangUp();
  bool IsOnline() const { return online_; }
  bool Attempted() const { return attempted_; }
  bool Dialled() const { return dialled_; }

 private:
  TDialSingleton() = default;

  bool online_ = false;
  bool dialled_ = false;
  bool attempted_ = false;
  std::unique_ptr<TAutoDialer> dialer_;
};

}  // namespace veltrano::transfer
