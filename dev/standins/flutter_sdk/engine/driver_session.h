#ifndef STANDINS_FLUTTER_SDK_ENGINE_DRIVER_SESSION_H_
#define STANDINS_FLUTTER_SDK_ENGINE_DRIVER_SESSION_H_

#include <flutter_windows.h>
#include <windows.h>

#include <deque>
#include <functional>
#include <istream>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "driver/interface_driver.h"
#include "standins/flutter_sdk/engine/driver_streams.h"
#include "standins/flutter_sdk/engine/mailbox.h"

namespace standin_engine {

// The interface driver inside the engine (dev/driver/README.md): commands
// from BRENVO_INTERFACE_SCRIPT, events to BRENVO_INTERFACE_TRANSCRIPT
// (standard error when unset).
//
// Shared by the engine and the driver's own (detached) thread, so it lives
// until both are done with it. Platform messages and window commands travel
// to the main thread through the view's mailbox; once the view is gone they
// are dropped.
class DriverSession : public driver::Host,
                      public std::enable_shared_from_this<DriverSession> {
 public:
  // `engine` and `controller` are used only by tasks that the mailbox runs,
  // which happens only while the view, and so both, exist.
  DriverSession(FlutterDesktopEngineRef engine,
                FlutterDesktopViewControllerRef controller,
                std::shared_ptr<Mailbox> mailbox);
  ~DriverSession() override;

  // Main thread, once the host's message loop runs: opens the script and
  // the transcript and starts the driver's thread.
  void Start();
  // Main thread. Reports made before the driver reads its first command are
  // kept and written right after its "ready" event.
  void ReportWindowVisible(bool visible);
  void ReportLink(const std::vector<std::string>& args);
  // Main thread: the engine asks the interface, which holds exit requests,
  // whether the application may exit; the driver answers with
  // {"app_exit": "exit" or "cancel"}.
  void ReportExitRequest();
  // Main thread, when the engine shuts down: "done", and nothing more is
  // sent or reported.
  void Finish();

  // The last lines of the transcript, for the view to show.
  std::vector<std::string> TailLines();

  // driver::Host, on the driver's thread.
  void SendPlatformMessage(const std::string& channel,
                           std::vector<uint8_t> message,
                           driver::ReplyBytes reply) override;
  bool WindowCommand(const std::string& kind, int64_t a, int64_t b, int64_t c,
                     int64_t d) override;
  bool PresentFrame() override;
  bool AppExitCommand(const std::string& kind) override;
  bool Crash(const std::string& kind) override;

 private:
  using Report = std::function<void(driver::InterfaceDriver&)>;
  void Forward(Report report);
  void OpenGate();
  void AddTailLine(const std::string& line);

  FlutterDesktopEngineRef const engine_;
  FlutterDesktopViewControllerRef const controller_;
  const std::shared_ptr<Mailbox> mailbox_;

  std::mutex gate_mutex_;
  int open_exit_requests_ = 0;  // held and reported, not yet answered
  bool reading_ = false;        // the driver has written "ready"
  bool finished_ = false;       // Finish ran, or the driver could not start
  std::vector<Report> early_reports_;

  std::mutex tail_mutex_;
  std::deque<std::string> tail_;

  // Declared before the driver, which writes to them until it is destroyed.
  std::unique_ptr<ScriptBuffer> script_buffer_;
  std::unique_ptr<std::istream> script_;
  std::unique_ptr<TranscriptBuffer> transcript_buffer_;
  std::unique_ptr<std::ostream> transcript_;
  // Set by Start before the thread starts, then never changed.
  std::unique_ptr<driver::InterfaceDriver> driver_;
};

}  // namespace standin_engine

#endif  // STANDINS_FLUTTER_SDK_ENGINE_DRIVER_SESSION_H_
