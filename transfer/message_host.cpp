/*
 * Routes message boxes to one process-wide host. SetMessageHost stores a pointer, and
 * CurrentMessageHost returns it, or else a built-in fallback that writes each box to standard
 * error and answers with the box's first button.
 */
#include "transfer/message_host.h"

#include <cstdio>

namespace veltrano::transfer {
namespace {

class StderrMessageHost : public MessageHost {
 public:
  int Show(const std::string& text, const std::string& caption, int flags) override {
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    return FirstButton(flags);
  }
};

MessageHost*& InstalledHost() {
  static MessageHost* host = nullptr;
  return host;
}

}  // namespace

std::optional<std::string> MessageHost::ChooseConnection(const std::string&, const std::string&,
                                                         const std::vector<std::string>&, int) {
  return std::nullopt;
}

int FirstButton(int flags) {
  // Only the button-type bits count; OK/Cancel boxes and plain OK boxes both give IDOK.
  switch (flags & kMbTypeMask) {
    case kMbAbortRetryIgnore: return kIdAbort;
    case kMbYesNoCancel:
    case kMbYesNo: return kIdYes;
    case kMbRetryCancel: return kIdRetry;
    default: return kIdOk;
  }
}

MessageHost& CurrentMessageHost() {
  static StderrMessageHost fallback;
  return InstalledHost() != nullptr ? *InstalledHost() : fallback;
}

void SetMessageHost(MessageHost* host) { InstalledHost() = host; }

int ShowMessage(const std::string& text, const std::string& caption, int flags) {
  return CurrentMessageHost().Show(text, caption, flags);
}

}  // namespace veltrano::transfer
