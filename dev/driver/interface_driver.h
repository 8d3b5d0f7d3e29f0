#ifndef DRIVER_INTERFACE_DRIVER_H_
#define DRIVER_INTERFACE_DRIVER_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace driver {

// Answer bytes of one platform message; empty means "not implemented".
using ReplyBytes = std::function<void(const uint8_t* data, size_t size)>;

// What the driver needs from the program that hosts the channels.
class Host {
 public:
  virtual ~Host() = default;
  // Hands `message` to the channel's handler on the host's main thread.
  // `reply` may be called on the main thread any number of times (the driver
  // reports every answer after the first as a duplicate) or never.
  virtual void SendPlatformMessage(const std::string& channel,
                                   std::vector<uint8_t> message,
                                   ReplyBytes reply) = 0;
  // Window commands ("close", "post", "move"); returns false when this host
  // has no window, which the driver reports on standard error.
  virtual bool WindowCommand(const std::string& kind, int64_t a, int64_t b,
                             int64_t c, int64_t d) {
    (void)kind, (void)a, (void)b, (void)c, (void)d;
    return false;
  }
  // The interface presents a frame; false when this host draws none.
  virtual bool PresentFrame() { return false; }
  // The interface's part in the application's exit: "hold" (it answers
  // exit requests itself from now on, instead of "exit" at once), "exit" or
  // "cancel" (its answer to the oldest request held), "quit" (it asks the
  // application to exit).
  // False when this host has no such part, or no request is open.
  virtual bool AppExitCommand(const std::string& kind) {
    (void)kind;
    return false;
  }
  // The process crashes on the host's main thread, as a fault in the
  // interface or a plugin would: "access_violation", "terminate" or
  // "abort". False when this host cannot.
  virtual bool Crash(const std::string& kind) {
    (void)kind;
    return false;
  }
};

class CallLog;

// Reads driver commands (one JSON object per line), sends each call through
// the host and writes one JSON event per line, flushed line by line.
class InterfaceDriver {
 public:
  InterfaceDriver(Host* host, std::ostream* events);
  // Answers that arrive later are dropped; `events` is not touched again.
  ~InterfaceDriver();
  InterfaceDriver(const InterfaceDriver&) = delete;
  InterfaceDriver& operator=(const InterfaceDriver&) = delete;

  // Runs every command of `commands` in order, then waits (at most
  // `final_wait`) for the answers still outstanding and writes "done".
  // The interface presents its first frame once the first line is read,
  // unless that line is {"frame": "hold"}.
  // Blocks the calling thread, which must not be the host's main thread.
  void Run(std::istream& commands,
           std::chrono::milliseconds final_wait = std::chrono::seconds(30));

  // Writes "done" with whatever is still unanswered (once only); for a host
  // that shuts down before the commands are over. Run then stops: a wait ends
  // at once and no further command is carried out.
  void Finish();

  // Events the host reports: {"event":"window","visible":B},
  // {"event":"link","args":[...]} and {"event":"exit_request"} (the
  // application asks the interface whether it may exit).
  void ReportWindowVisible(bool visible);
  void ReportLink(const std::vector<std::string>& args);
  void ReportExitRequest();

 private:
  Host* host_;
  // Shared with the reply callbacks handed to the host, which may outlive
  // the driver.
  std::shared_ptr<CallLog> log_;
};

}  // namespace driver

#endif  // DRIVER_INTERFACE_DRIVER_H_
