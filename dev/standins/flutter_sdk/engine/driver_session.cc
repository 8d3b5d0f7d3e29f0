#include "standins/flutter_sdk/engine/driver_session.h"

#include <iostream>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "standins/common/crash.h"
#include "standins/common/environment.h"
#include "standins/flutter_sdk/engine/engine_log.h"
#include "standins/flutter_sdk/engine/internal.h"

namespace standin_engine {
namespace {

// Lines of the transcript the view keeps for painting.
constexpr size_t kTailLines = 200;

void Complain(const std::string& what) {
  std::cerr << "flutter_windows: " << what << std::endl;
}

}  // namespace

DriverSession::DriverSession(FlutterDesktopEngineRef engine,
                             FlutterDesktopViewControllerRef controller,
                             std::shared_ptr<Mailbox> mailbox)
    : engine_(engine), controller_(controller), mailbox_(std::move(mailbox)) {}

DriverSession::~DriverSession() = default;

void DriverSession::Start() {
  std::optional<std::wstring> script_path =
      standins::GetEnvironment(L"BRENVO_INTERFACE_SCRIPT");
  HANDLE script = INVALID_HANDLE_VALUE;
  if (script_path && !script_path->empty()) {
    script =
        CreateFileW(standins::OpenablePath(*script_path).c_str(), GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  if (script == INVALID_HANDLE_VALUE) {
    Complain(
        "cannot open the interface script named by "
        "BRENVO_INTERFACE_SCRIPT (error " +
        std::to_string(GetLastError()) + ")");
    std::lock_guard<std::mutex> lock(gate_mutex_);
    finished_ = true;
    early_reports_.clear();
    return;
  }

  HANDLE transcript = INVALID_HANDLE_VALUE;  // standard error
  std::optional<std::wstring> transcript_path =
      standins::GetEnvironment(L"BRENVO_INTERFACE_TRANSCRIPT");
  if (transcript_path && !transcript_path->empty()) {
    transcript = CreateFileW(
        standins::OpenablePath(*transcript_path).c_str(), GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (transcript == INVALID_HANDLE_VALUE) {
      Complain(
          "cannot create the transcript named by "
          "BRENVO_INTERFACE_TRANSCRIPT (error " +
          std::to_string(GetLastError()) + "); writing to standard error");
    }
  }

  // The callbacks run on the driver's thread while the engine still holds
  // its share of this session (the thread holds one too).
  script_buffer_ =
      std::make_unique<ScriptBuffer>(script, [this] { OpenGate(); });
  script_ = std::make_unique<std::istream>(script_buffer_.get());
  transcript_buffer_ = std::make_unique<TranscriptBuffer>(
      transcript, [this](const std::string& line) { AddTailLine(line); });
  transcript_ = std::make_unique<std::ostream>(transcript_buffer_.get());
  {
    std::lock_guard<std::mutex> lock(gate_mutex_);
    driver_ =
        std::make_unique<driver::InterfaceDriver>(this, transcript_.get());
  }
  LogEvent("driver_start");

  // Detached: at process exit the thread may still wait in a command (a
  // sleep, say) or read a script that never ends; it holds its own share.
  try {
    std::thread([self = shared_from_this()] {
      self->driver_->Run(*self->script_);
    }).detach();
  } catch (const std::system_error& error) {
    Complain(std::string("cannot start the interface driver: ") + error.what());
    std::lock_guard<std::mutex> lock(gate_mutex_);
    finished_ = true;
    early_reports_.clear();
  }
}

void DriverSession::OpenGate() {
  std::lock_guard<std::mutex> lock(gate_mutex_);
  reading_ = true;
  if (finished_) return;
  for (Report& report : early_reports_) report(*driver_);
  early_reports_.clear();
}

void DriverSession::Forward(Report report) {
  std::lock_guard<std::mutex> lock(gate_mutex_);
  if (finished_) return;
  if (reading_) {
    report(*driver_);
  } else {
    early_reports_.push_back(std::move(report));
  }
}

void DriverSession::ReportWindowVisible(bool visible) {
  Forward([visible](driver::InterfaceDriver& d) {
    d.ReportWindowVisible(visible);
  });
}

void DriverSession::ReportLink(const std::vector<std::string>& args) {
  Forward([args](driver::InterfaceDriver& d) { d.ReportLink(args); });
}

void DriverSession::ReportExitRequest() {
  {
    std::lock_guard<std::mutex> lock(gate_mutex_);
    if (finished_) return;
    ++open_exit_requests_;
  }
  Forward([](driver::InterfaceDriver& d) { d.ReportExitRequest(); });
}

void DriverSession::Finish() {
  std::lock_guard<std::mutex> lock(gate_mutex_);
  finished_ = true;
  early_reports_.clear();
  if (driver_) driver_->Finish();
}

std::vector<std::string> DriverSession::TailLines() {
  std::lock_guard<std::mutex> lock(tail_mutex_);
  return std::vector<std::string>(tail_.begin(), tail_.end());
}

void DriverSession::AddTailLine(const std::string& line) {
  {
    std::lock_guard<std::mutex> lock(tail_mutex_);
    tail_.push_back(line);
    if (tail_.size() > kTailLines) tail_.pop_front();
  }
  mailbox_->Wake(kRepaintMessage);
}

void DriverSession::SendPlatformMessage(const std::string& channel,
                                        std::vector<uint8_t> message,
                                        driver::ReplyBytes reply) {
  FlutterDesktopEngineRef engine = engine_;
  // Refused once the view is gone: the call then stays unanswered.
  mailbox_->Post([engine, channel, message = std::move(message),
                  reply = std::move(reply)](HWND) mutable {
    DeliverMessage(engine, channel, std::move(message), std::move(reply));
  });
}

bool DriverSession::WindowCommand(const std::string& kind, int64_t a, int64_t b,
                                  int64_t c, int64_t d) {
  Mailbox::Task task;
  if (kind == "close") {
    task = [](HWND view) {
      PostMessageW(GetAncestor(view, GA_ROOT), WM_CLOSE, 0, 0);
    };
  } else if (kind == "post") {
    task = [a, b, c](HWND view) {
      PostMessageW(GetAncestor(view, GA_ROOT), static_cast<UINT>(a),
                   static_cast<WPARAM>(b), static_cast<LPARAM>(c));
    };
  } else if (kind == "move") {
    task = [a, b, c, d](HWND view) {
      SetWindowPos(GetAncestor(view, GA_ROOT), nullptr, static_cast<int>(a),
                   static_cast<int>(b), static_cast<int>(c),
                   static_cast<int>(d), SWP_NOZORDER | SWP_NOACTIVATE);
    };
  } else {
    return false;
  }
  return mailbox_->Post(std::move(task));
}

bool DriverSession::PresentFrame() {
  FlutterDesktopViewControllerRef controller = controller_;
  return mailbox_->Post(
      [controller](HWND) { standin_engine::PresentFrame(controller); });
}

bool DriverSession::AppExitCommand(const std::string& kind) {
  if (kind == "exit" || kind == "cancel") {
    // An answer needs a request to answer: taken here, in the order asked.
    std::lock_guard<std::mutex> lock(gate_mutex_);
    if (open_exit_requests_ == 0) return false;
    --open_exit_requests_;
  }
  FlutterDesktopViewControllerRef controller = controller_;
  return mailbox_->Post(
      [controller, kind](HWND) { AppExit(controller, kind); });
}

// On the main thread, from the message loop, as a fault of the interface
// or of a plugin's handler would come.
bool DriverSession::Crash(const std::string& kind) {
  if (!standins::IsCrashKind(kind)) return false;
  return mailbox_->Post([kind](HWND) {
    nlohmann::ordered_json event = Event("crash");
    event["kind"] = kind;
    LogEvent(event);
    standins::CrashAs(kind);
  });
}

}  // namespace standin_engine
