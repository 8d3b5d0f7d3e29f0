#ifndef STANDINS_FLUTTER_SDK_ENGINE_INTERNAL_H_
#define STANDINS_FLUTTER_SDK_ENGINE_INTERNAL_H_

// The stand-in engine's objects behind the handles of the engine's C API.

#include <flutter_windows.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "driver/interface_driver.h"
#include "standins/flutter_sdk/engine/driver_session.h"
#include "standins/flutter_sdk/engine/mailbox.h"

// Reference-counted; outlives the engine while the host holds a reference.
struct FlutterDesktopMessenger {
  std::atomic<int> references{1};  // the engine's own
  // Guards `engine` and the engine's pending answers. Also the lock of
  // FlutterDesktopMessengerLock: recursive, since its holder goes on to call
  // the functions that take it.
  std::recursive_mutex mutex;
  FlutterDesktopEngineRef engine = nullptr;  // null once the engine is gone
};

// Textures are only kept: nothing is drawn from them.
struct FlutterDesktopTextureRegistrar {
  std::mutex mutex;
  std::map<int64_t, FlutterDesktopTextureInfo> textures;
  int64_t next_id = 1;
};

// One per engine, whatever name a plugin asks for it by.
struct FlutterDesktopPluginRegistrar {
  FlutterDesktopEngineRef engine;
  // Each distinct handler once, in the order set: plugins in separate
  // libraries each set their own wrapper's handler on the shared registrar.
  std::vector<FlutterDesktopOnPluginRegistrarDestroyed> destruction_handlers;
};

struct FlutterDesktopView {
  HWND window = nullptr;  // null once destroyed
};

struct FlutterDesktopEngine {
  std::wstring assets_path;
  std::wstring icu_data_path;
  std::wstring aot_library_path;
  std::string entrypoint;  // from the properties; empty: "main"
  bool running = false;
  // The platform thread: the creator of the engine, then of its view
  // controller. Answers belong on it.
  std::atomic<DWORD> main_thread{0};
  FlutterDesktopMessengerRef messenger = nullptr;
  FlutterDesktopViewControllerRef controller = nullptr;
  FlutterDesktopTextureRegistrar texture_registrar;

  // Platform-thread tasks, run by a message-only window of the main thread.
  HWND task_window = nullptr;
  std::shared_ptr<standin_engine::Mailbox> tasks;

  // Main thread only.
  struct Channel {
    FlutterDesktopMessageCallback callback;
    void* user_data;
  };
  std::map<std::string, Channel> channels;
  std::unique_ptr<FlutterDesktopPluginRegistrar> registrar;  // on first ask
  struct WindowProcDelegate {
    FlutterDesktopPluginRegistrarRef registrar;
    FlutterDesktopWindowProcCallback callback;
    void* user_data;
  };
  std::vector<WindowProcDelegate> window_proc_delegates;  // in order added
  VoidCallback next_frame = nullptr;
  void* next_frame_data = nullptr;
  // The interface has drawn its first frame: from then on a forced redraw
  // presents one.
  bool frame_presented = false;

  // Messages handed to a callback, by response handle; guarded by the
  // messenger's mutex. Kept after the answer, so that a second answer
  // reaches the driver as a "duplicate".
  struct Pending {
    std::string channel;
    driver::ReplyBytes reply;
    int answers = 0;
  };
  std::map<uint64_t, Pending> pending;
  uint64_t next_handle = 1;
};

struct FlutterDesktopViewController {
  FlutterDesktopEngineRef engine = nullptr;
  FlutterDesktopView view;
  HWND parking_window = nullptr;  // the view's first parent, hidden
  std::shared_ptr<standin_engine::Mailbox> mailbox;
  std::shared_ptr<standin_engine::DriverSession> session;  // may be null
  bool consume_close = false;
  bool top_level_visible = false;  // as last seen by the top-level hook

  // The application's exit, main thread only. As in a running app, the
  // interface handles exit requests from the start: the last top-level
  // window's WM_CLOSE is held and the interface asked; an "exit" answer
  // posts the same close again, which then passes. Unless the script holds
  // them, the interface answers "exit" at once, as a framework does when no
  // part of the app objects.
  struct Close {
    HWND window;
    WPARAM wparam;
    LPARAM lparam;
    bool operator<(const Close& other) const {
      return std::tie(window, wparam, lparam) <
             std::tie(other.window, other.wparam, other.lparam);
    }
  };
  bool exit_requests_held = false;      // the script answers them
  std::deque<Close> exit_requests;      // asked, not yet answered
  std::map<Close, int> closes_to_pass;  // posted again after "exit"
};

namespace standin_engine {

// This library's module, for its window classes.
HINSTANCE ThisModule();

// The engine's windows keep their owner, the creation parameter, in their
// user data. At WM_NCCREATE stores it and gives the default result, which
// the window procedure returns; gives nothing for every other message.
std::optional<LRESULT> AdoptOwnerAtCreation(HWND window, UINT message,
                                            WPARAM wparam, LPARAM lparam);
template <typename Owner>
Owner WindowOwner(HWND window) {
  return reinterpret_cast<Owner>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// Main thread: hands one message to its channel's callback, or answers it
// empty at once when the channel has none.
void DeliverMessage(FlutterDesktopEngineRef engine, const std::string& channel,
                    std::vector<uint8_t> message, driver::ReplyBytes reply);
// Platform thread: cancels the queued tasks, lets the plugins go (their
// registrars' destruction handlers), detaches the messenger (now
// unavailable), drops the unanswered calls and frees the engine.
void ShutDownEngine(FlutterDesktopEngineRef engine);
// Calls each registrar's destruction handler once.
void RunDestructionHandlers(FlutterDesktopEngineRef engine);
// Main thread: the message-only window that runs the engine's tasks.
bool OpenTaskWindow(FlutterDesktopEngineRef engine);
void CloseTaskWindow(FlutterDesktopEngineRef engine);
// Main thread: the view's frame, drawn into memory.
void RenderFrameToMemory(FlutterDesktopViewControllerRef controller);
// Main thread: paints the view's frame onto `dc`.
void PaintFrame(FlutterDesktopViewControllerRef controller, HDC dc,
                const RECT& area);
// Main thread: runs the one-shot next-frame callback, if one is set.
void RunNextFrameCallback(FlutterDesktopEngineRef engine);
// Main thread: the interface draws a frame (the first one lets forced
// redraws present frames); it is presented, and the next-frame callback
// runs from the message loop.
void PresentFrame(FlutterDesktopViewControllerRef controller);
// Main thread, from the top-level hook: true when the engine keeps this
// WM_CLOSE and asks the interface instead.
bool TakeCloseForExitRequest(FlutterDesktopViewControllerRef controller,
                             HWND window, WPARAM wparam, LPARAM lparam);
// Main thread: the interface's part in the application's exit (see
// driver::Host::AppExitCommand).
void AppExit(FlutterDesktopViewControllerRef controller,
             const std::string& kind);
// Main thread: a message the host sent towards the interface.
void ReceiveOnInterfaceSide(FlutterDesktopEngineRef engine,
                            const std::string& channel, const uint8_t* message,
                            size_t size);

}  // namespace standin_engine

#endif  // STANDINS_FLUTTER_SDK_ENGINE_INTERNAL_H_
