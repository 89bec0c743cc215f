// A pseudo-terminal pair and a scripted tag reader on its master side. The
// handheld side opens the slave path as its serial port; the peer answers
// each byte the handheld writes through a responder and can also send bytes
// of its own (a tag presented to the reader).
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace veltrano::tagreader {

// openpty(): the master stays with the test; the slave is kept open too so
// that the master never sees a hang-up while the handheld reopens the port.
class PtyPair {
 public:
  PtyPair();
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  bool ok() const { return master_ >= 0; }
  int master() const { return master_; }
  const std::string& slave_path() const { return slave_path_; }
  // Closes the master: the handheld side then reads a hang-up.
  void CloseMaster();

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slave_path_;
};

class ScriptedReaderPeer {
 public:
  // Returns the bytes the reader answers to one byte from the handheld.
  using Responder = std::function<std::string(unsigned char from_handheld)>;

  // Starts serving the master side of `pty`. REQUIRES: pty outlives the peer.
  ScriptedReaderPeer(PtyPair& pty, Responder responder);
  ~ScriptedReaderPeer();
  ScriptedReaderPeer(const ScriptedReaderPeer&) = delete;
  ScriptedReaderPeer& operator=(const ScriptedReaderPeer&) = delete;

  void SetResponder(Responder responder);
  // Sends bytes to the handheld now.
  void Send(const std::string& bytes);
  // Everything the handheld wrote so far.
  std::string Received() const;
  // Waits until Received() satisfies `done`, at most `timeout`.
  bool WaitFor(const std::function<bool(const std::string&)>& done, std::chrono::milliseconds timeout) const;

 private:
  void Serve();

  PtyPair& pty_;
  mutable std::mutex mutex_;
  Responder responder_;
  std::string received_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace veltrano::tagreader
