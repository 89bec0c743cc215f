/*
 * A lazily created process-wide keeper holds the online state. Instance builds it and pings the
 * reference host once. EnsureConnected dials through a TAutoDialer only while that state is false.
 * Release hangs up before dropping the instance.
 */
#include "transfer/dial_keeper.h"

#include "transfer/echo_client.h"
#include "transfer/hent_sprog.h"
#include "transfer/internet_settings.h"
#include "transfer/message_host.h"
#include "transfer/ping_tester.h"

namespace veltrano::transfer {
namespace {

std::unique_ptr<TDialSingleton>& Keeper() {
  static std::unique_ptr<TDialSingleton> keeper;
  return keeper;
}

}  // namespace

TDialSingleton& TDialSingleton::Instance() {
  if (!Keeper()) {
    Keeper().reset(new TDialSingleton());
    // CheckOnline runs inside the first Instance call, so that call waits for the ping to finish.
    Keeper()->online_ = Keeper()->CheckOnline();
  }
  return *Keeper();
}

bool TDialSingleton::Exists() { return Keeper() != nullptr; }

void TDialSingleton::Release() {
  if (!Keeper()) return;
  if (Keeper()->online_) Keeper()->HangUp();
  Keeper().reset();
}

bool TDialSingleton::CheckOnline() {
  std::string host = ReadInternetText("PingReferenceHost");
  if (host.empty()) host = kDefaultReferenceHost;
  PingTester ping(CurrentEchoClient(), nullptr);
  return ping.QuietPing(host, 4000);
}

bool TDialSingleton::EnsureConnected() {
  if (online_) return true;
  HentSprog& texts = SharedHentSprog();
  attempted_ = true;
  dialer_ = std::make_unique<TAutoDialer>();
  dialer_->VisStatusIDlgBox(false);
  dialer_->ForbindFormCaption(texts.text(49));
  dialer_->ForbindFormTekst(texts.text(50));
  const bool result = dialer_->OpretForbindelse();
  online_ = result;
  // dialled_ records that this keeper made the connection itself, so HangUp tears down only a line
  // it dialled, not one that was already up when the keeper was created.
  dialled_ = result;
  if (!result) {
    ShowMessage(texts.Utf8(45), "Veltrano");
    dialer_.reset();
  }
  return online_;
}

void TDialSingleton::HangUp() {
  if (!dialled_) return;
  if (dialer_) dialer_->Afbryd();
  online_ = false;
  dialer_.reset();
}

}  // namespace veltrano::transfer

