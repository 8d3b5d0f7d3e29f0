// The stand-in engine (flutter_windows.dll) and plugins, against a real
// top-level window: what the host relies on, and the
// interface driver inside.

#include <windows.h>
// After windows.h, which it needs.
#include <app_links/app_links_plugin_c_api.h>
#include <firebase_core/firebase_core_plugin_c_api.h>
#include <flutter_windows.h>
#include <gtest/gtest.h>
#include <shellapi.h>
#include <windows_notification/windows_notification_plugin_c_api.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "standins/common/app_link_format.h"
#include "standins/common/environment.h"

namespace {

using nlohmann::json;

// Sets an environment variable for one test.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const wchar_t* name, const std::wstring& value)
      : name_(name), old_(standins::GetEnvironment(name)) {
    SetEnvironmentVariableW(name, value.c_str());
  }
  ~ScopedEnvironment() {
    SetEnvironmentVariableW(name_, old_ ? old_->c_str() : nullptr);
  }

 private:
  const wchar_t* name_;
  std::optional<std::wstring> old_;
};

std::wstring TempFile(const std::wstring& name) {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  std::wstring path = std::wstring(folder) + L"standin_engine_test_" +
                      std::to_wstring(GetCurrentProcessId()) + L"_" + name;
  DeleteFileW(path.c_str());
  return path;
}

std::string ReadText(const std::wstring& path) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<json> ReadJsonLines(const std::wstring& path) {
  std::vector<json> lines;
  std::istringstream text(ReadText(path));
  std::string line;
  while (std::getline(text, line)) {
    if (!line.empty()) lines.push_back(json::parse(line));
  }
  return lines;
}

void WriteText(const std::wstring& path, const std::string& text) {
  std::ofstream(std::filesystem::path(path), std::ios::binary) << text;
}

// Runs the message loop until `done` or 10 s.
bool PumpUntil(const std::function<bool()>& done) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    Sleep(2);
  }
  return true;
}

// How many pixels of the view's frame are not white.
int DarkPixels(HWND view) {
  RECT area;
  GetClientRect(view, &area);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = area.right;
  info.bmiHeader.biHeight = -area.bottom;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC dc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP bitmap =
      CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  SendMessageW(view, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  GdiFlush();
  int dark = 0;
  const auto* pixels = static_cast<const uint32_t*>(bits);
  for (int i = 0; i < area.right * area.bottom; ++i) {
    if ((pixels[i] & 0xFFFFFF) != 0xFFFFFF) ++dark;
  }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return dark;
}

void PumpFor(int ms) {
  auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  PumpUntil([&] { return std::chrono::steady_clock::now() > deadline; });
}

FlutterDesktopEngineRef CreateEngine(const wchar_t* folder = L"data") {
  std::wstring base(folder);
  static std::wstring assets, icu, aot;
  assets = base + L"\\flutter_assets";
  icu = base + L"\\icudtl.dat";
  aot = base + L"\\app.so";
  static const char* argv[] = {"--tray", "one"};
  FlutterDesktopEngineProperties properties{};
  properties.assets_path = assets.c_str();
  properties.icu_data_path = icu.c_str();
  properties.aot_library_path = aot.c_str();
  properties.dart_entrypoint = "";
  properties.dart_entrypoint_argc = 2;
  properties.dart_entrypoint_argv = argv;
  return FlutterDesktopEngineCreate(&properties);
}

// A hidden top-level window that offers every message to the engine first,
// as the host's window does.
FlutterDesktopViewControllerRef g_hooked = nullptr;
// A message the interface driver posts to the window ("window": "post").
constexpr UINT kPostedMessage = WM_APP + 100;  // 32868
WPARAM g_posted_wparam = 0;
LPARAM g_posted_lparam = 0;

LRESULT CALLBACK TopLevelProc(HWND window, UINT message, WPARAM wparam,
                              LPARAM lparam) {
  if (message == kPostedMessage) {
    g_posted_wparam = wparam;
    g_posted_lparam = lparam;
  }
  LRESULT result = 0;
  if (g_hooked != nullptr &&
      FlutterDesktopViewControllerHandleTopLevelWindowProc(
          g_hooked, window, message, wparam, lparam, &result)) {
    return result;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

class StandinEngineTest : public testing::Test {
 protected:
  void SetUp() override {
    static const bool registered = [] {
      WNDCLASSW window_class{};
      window_class.lpfnWndProc = TopLevelProc;
      window_class.hInstance = GetModuleHandleW(nullptr);
      window_class.lpszClassName = L"STANDIN_ENGINE_TEST_TOP";
      return RegisterClassW(&window_class) != 0;
    }();
    ASSERT_TRUE(registered);
    top_ = CreateWindowExW(0, L"STANDIN_ENGINE_TEST_TOP", L"test",
                           WS_OVERLAPPEDWINDOW, 10, 10, 400, 300, nullptr,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(top_, nullptr);
  }

  void TearDown() override {
    DestroyController();
    if (top_ != nullptr) DestroyWindow(top_);
  }

  // Creates the controller and makes its view the window's content.
  void CreateController() {
    FlutterDesktopEngineRef engine = CreateEngine();
    ASSERT_NE(engine, nullptr);
    controller_ = FlutterDesktopViewControllerCreate(200, 100, engine);
    ASSERT_NE(controller_, nullptr);
    view_ = FlutterDesktopViewGetHWND(
        FlutterDesktopViewControllerGetView(controller_));
    ASSERT_NE(view_, nullptr);
    EXPECT_EQ(GetWindowLongW(view_, GWL_STYLE) & WS_CHILD, WS_CHILD);
    SetParent(view_, top_);
    g_hooked = controller_;
  }

  void DestroyController() {
    g_hooked = nullptr;
    if (controller_ != nullptr)
      FlutterDesktopViewControllerDestroy(controller_);
    controller_ = nullptr;
  }

  FlutterDesktopMessengerRef Messenger() {
    return FlutterDesktopEngineGetMessenger(
        FlutterDesktopViewControllerGetEngine(controller_));
  }

  HWND top_ = nullptr;
  HWND view_ = nullptr;
  FlutterDesktopViewControllerRef controller_ = nullptr;
};

TEST_F(StandinEngineTest, DataPathsAreRelativeToTheExecutable) {
  wchar_t old_folder[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, old_folder);
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  SetCurrentDirectoryW(temp);  // no data folder here
  FlutterDesktopEngineRef engine = CreateEngine();
  SetCurrentDirectoryW(old_folder);
  ASSERT_NE(engine, nullptr);
  EXPECT_TRUE(FlutterDesktopEngineDestroy(engine));
}

// As the genuine engine: creating it does not look at the data folder;
// running it does, so the view controller that runs it is not made.
TEST_F(StandinEngineTest, AnEngineThatCannotRunGivesNoViewController) {
  for (const wchar_t* folder : {L"no_such_data", L"C:\\no_such_folder\\data"}) {
    FlutterDesktopEngineRef engine = CreateEngine(folder);
    ASSERT_NE(engine, nullptr);
    EXPECT_FALSE(FlutterDesktopEngineRun(engine, nullptr));
    EXPECT_EQ(FlutterDesktopViewControllerCreate(200, 100, engine), nullptr);
  }
  ScopedEnvironment fail(L"BRENVO_ENGINE_FAIL", L"view");
  FlutterDesktopEngineRef engine = CreateEngine();
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(FlutterDesktopViewControllerCreate(200, 100, engine), nullptr);
}

TEST_F(StandinEngineTest, NextFrameCallbackRunsWhileTheWindowIsHidden) {
  CreateController();
  struct Frame {
    int runs = 0;
    DWORD thread = 0;
  } frame;
  FlutterDesktopEngineSetNextFrameCallback(
      FlutterDesktopViewControllerGetEngine(controller_),
      [](void* data) {
        auto* f = static_cast<Frame*>(data);
        ++f->runs;
        f->thread = GetCurrentThreadId();
      },
      &frame);
  FlutterDesktopViewControllerForceRedraw(controller_);
  EXPECT_EQ(frame.runs, 0);  // from the message loop, not from the call
  EXPECT_TRUE(PumpUntil([&] { return frame.runs > 0; }));
  EXPECT_FALSE(IsWindowVisible(top_));
  EXPECT_EQ(frame.thread, GetCurrentThreadId());
  EXPECT_GT(DarkPixels(view_), 0);  // the frame shows text
  FlutterDesktopViewControllerForceRedraw(controller_);
  PumpFor(200);  // one-shot: nothing more runs
  EXPECT_EQ(frame.runs, 1);
}

// As in a running app, the interface handles exit requests from the start
// and, with no script holding them, grants them at once: the last window's
// close is held, comes again, and then passes, unless
// BRENVO_ENGINE_CONSUME_CLOSE=1 has it consumed as a plugin could.
TEST_F(StandinEngineTest, ClosesGoThroughTheExitRequest) {
  for (const bool consume : {false, true}) {
    std::optional<ScopedEnvironment> consume_switch;
    if (consume) consume_switch.emplace(L"BRENVO_ENGINE_CONSUME_CLOSE", L"1");
    CreateController();
    LRESULT result = 5;
    EXPECT_TRUE(FlutterDesktopViewControllerHandleTopLevelWindowProc(
        controller_, top_, WM_CLOSE, 7, 9, &result));
    EXPECT_EQ(result, 0);
    MSG again{};
    ASSERT_TRUE(PeekMessageW(&again, top_, WM_CLOSE, WM_CLOSE, PM_REMOVE));
    EXPECT_EQ(again.wParam, 7u);
    EXPECT_EQ(again.lParam, 9);
    result = 5;
    EXPECT_EQ(FlutterDesktopViewControllerHandleTopLevelWindowProc(
                  controller_, top_, WM_CLOSE, 7, 9, &result),
              consume)
        << consume;
    DestroyController();
  }
}

// The engine leaves WM_COPYDATA alone; the app-links plugin's own
// top-level delegate takes the link and passes it on to the interface.
TEST_F(StandinEngineTest, LinksReachTheInterfaceThroughThePlugin) {
  std::wstring log = TempFile(L"link.log");
  ScopedEnvironment log_env(L"BRENVO_FLUTTER_LOG", log);
  CreateController();
  std::vector<std::string> args0 = {"x"};
  std::string bytes0 = standins::EncodeAppLink(args0);
  COPYDATASTRUCT data0{standins::kAppLinkMagic,
                       static_cast<DWORD>(bytes0.size()), &bytes0[0]};
  LRESULT unhandled = 0;
  EXPECT_FALSE(FlutterDesktopViewControllerHandleTopLevelWindowProc(
      controller_, top_, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data0),
      &unhandled));
  AppLinksPluginCApiRegisterWithRegistrar(
      FlutterDesktopEngineGetPluginRegistrar(
          FlutterDesktopViewControllerGetEngine(controller_),
          "AppLinksPluginCApi"));

  std::vector<std::string> args = {"--tray", "brenvo://a b", "\xC3\xBC", ""};
  std::string bytes = standins::EncodeAppLink(args);
  COPYDATASTRUCT data{standins::kAppLinkMagic, static_cast<DWORD>(bytes.size()),
                      &bytes[0]};
  EXPECT_EQ(SendMessageW(top_, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)),
            TRUE);
  // SendAppLink sends this process's own arguments.
  SendAppLink(top_);
  std::vector<std::string> own;
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 1; i < count; ++i) own.push_back(standins::ToUtf8(argv[i]));
  LocalFree(argv);
  // Not ours: left alone.
  data.dwData = 7;
  LRESULT result = 0;
  EXPECT_FALSE(FlutterDesktopViewControllerHandleTopLevelWindowProc(
      controller_, top_, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
      &result));

  std::vector<json> links;
  for (const json& event : ReadJsonLines(log)) {
    if (event["event"] == "link") links.push_back(event["args"]);
  }
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0], json(args));
  EXPECT_EQ(links[1], json(own));
  DeleteFileW(log.c_str());
}

TEST_F(StandinEngineTest, DriverMessagesAreAnsweredOnTheMainThread) {
  std::wstring script = TempFile(L"script.jsonl");
  std::wstring transcript = TempFile(L"transcript.jsonl");
  WriteText(script, R"({"call":"ping","args":"x","id":1,"channel":"t/echo"}
{"call":"ping","id":2,"channel":"t/silent"}
{"call":"ping","id":3,"channel":"t/none"}
{"window":"post","msg":32868,"wparam":7,"lparam":9}
{"window":"move","x":20,"y":30,"width":321,"height":234}
{"await":[1,3]}
{"end":true}
)");
  ScopedEnvironment script_env(L"BRENVO_INTERFACE_SCRIPT", script);
  ScopedEnvironment transcript_env(L"BRENVO_INTERFACE_TRANSCRIPT", transcript);
  CreateController();
  // Before the driver runs: written right after its "ready".
  ShowWindow(top_, SW_SHOWNORMAL);

  struct Calls {
    int echo = 0;
    DWORD thread = 0;
    const FlutterDesktopMessageResponseHandle* silent = nullptr;
  } calls;
  FlutterDesktopMessengerSetCallback(
      Messenger(), "t/echo",
      [](FlutterDesktopMessengerRef messenger,
         const FlutterDesktopMessage* message, void* data) {
        auto* c = static_cast<Calls*>(data);
        ++c->echo;
        c->thread = GetCurrentThreadId();
        // Success envelope with the string "pong".
        const uint8_t pong[] = {0, 7, 4, 'p', 'o', 'n', 'g'};
        FlutterDesktopMessengerSendResponse(messenger, message->response_handle,
                                            pong, sizeof(pong));
      },
      &calls);
  FlutterDesktopMessengerSetCallback(
      Messenger(), "t/silent",
      [](FlutterDesktopMessengerRef, const FlutterDesktopMessage* message,
         void* data) {
        static_cast<Calls*>(data)->silent = message->response_handle;
      },
      &calls);

  auto events = [&] { return ReadJsonLines(transcript); };
  auto has = [&](const json& wanted) {
    for (const json& event : events()) {
      bool all = true;
      for (auto& item : wanted.items()) {
        all = all && event.contains(item.key()) &&
              event[item.key()] == item.value();
      }
      if (all) return true;
    }
    return false;
  };
  ASSERT_TRUE(PumpUntil([&] {
    return has({{"event", "answer"}, {"id", 1}}) &&
           has({{"event", "answer"}, {"id", 3}});
  }));
  ASSERT_GE(events().size(), 2u);
  EXPECT_EQ(events()[0]["event"], "ready");
  EXPECT_EQ(events()[1]["event"], "window");
  EXPECT_EQ(events()[1]["visible"], true);
  EXPECT_TRUE(has({{"id", 1}, {"success", "pong"}}));
  EXPECT_TRUE(has({{"id", 3}, {"not_implemented", true}}));
  EXPECT_EQ(calls.echo, 1);
  EXPECT_EQ(calls.thread, GetCurrentThreadId());
  ASSERT_NE(calls.silent, nullptr);

  // Window commands are carried out on the top-level window.
  EXPECT_TRUE(PumpUntil([] { return g_posted_wparam == 7; }));
  EXPECT_EQ(g_posted_lparam, 9);
  RECT outer{};
  GetWindowRect(top_, &outer);
  EXPECT_EQ(outer.left, 20);
  EXPECT_EQ(outer.top, 30);
  EXPECT_EQ(outer.right - outer.left, 321);
  EXPECT_EQ(outer.bottom - outer.top, 234);

  // Visibility changes and links (through the app-links plugin) reach the
  // transcript too.
  ShowWindow(top_, SW_HIDE);
  AppLinksPluginCApiRegisterWithRegistrar(
      FlutterDesktopEngineGetPluginRegistrar(
          FlutterDesktopViewControllerGetEngine(controller_),
          "AppLinksPluginCApi"));
  std::string bytes = standins::EncodeAppLink({"brenvo://x"});
  COPYDATASTRUCT data{standins::kAppLinkMagic, static_cast<DWORD>(bytes.size()),
                      &bytes[0]};
  SendMessageW(top_, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  EXPECT_TRUE(has({{"event", "window"}, {"visible", true}}));
  EXPECT_TRUE(has({{"event", "window"}, {"visible", false}}));
  EXPECT_TRUE(has({{"event", "link"}, {"args", {"brenvo://x"}}}));

  // Shutting down: "done" lists the call never answered, and the messenger
  // a holder kept is no longer available: a late answer goes nowhere.
  FlutterDesktopMessengerRef kept = FlutterDesktopMessengerAddRef(Messenger());
  EXPECT_TRUE(FlutterDesktopMessengerIsAvailable(kept));
  DestroyController();
  EXPECT_FALSE(FlutterDesktopMessengerIsAvailable(kept));
  const uint8_t late[] = {0, 0};
  FlutterDesktopMessengerSendResponse(kept, calls.silent, late, sizeof(late));
  FlutterDesktopMessengerRelease(kept);
  EXPECT_TRUE(has({{"event", "done"}, {"unanswered", {2}}}));
  EXPECT_FALSE(has({{"event", "duplicate"}}));
  DeleteFileW(script.c_str());
  DeleteFileW(transcript.c_str());
}

TEST_F(StandinEngineTest, PluginsRecordTheirRegistration) {
  std::wstring log = TempFile(L"plugins.log");
  ScopedEnvironment log_env(L"BRENVO_PLUGIN_LOG", log);
  CreateController();
  FlutterDesktopEngineRef engine =
      FlutterDesktopViewControllerGetEngine(controller_);
  // One registrar serves every plugin, whatever its name.
  FlutterDesktopPluginRegistrarRef shared =
      FlutterDesktopEngineGetPluginRegistrar(engine, "AnyPlugin");
  ASSERT_NE(shared, nullptr);
  auto registrar = [&](const char* name) {
    FlutterDesktopPluginRegistrarRef r =
        FlutterDesktopEngineGetPluginRegistrar(engine, name);
    EXPECT_EQ(r, shared);
    EXPECT_EQ(FlutterDesktopPluginRegistrarGetMessenger(r), Messenger());
    return r;
  };
  AppLinksPluginCApiRegisterWithRegistrar(registrar("AppLinksPluginCApi"));
  FirebaseCorePluginCApiRegisterWithRegistrar(
      registrar("FirebaseCorePluginCApi"));
  WindowsNotificationPluginCApiRegisterWithRegistrar(
      registrar("WindowsNotificationPluginCApi"));
  EXPECT_EQ(ReadText(log),
            "AppLinksPluginCApi\nFirebaseCorePluginCApi\n"
            "WindowsNotificationPluginCApi\n");
  EXPECT_GT(FlutterDesktopGetDpiForMonitor(
                MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTONEAREST)),
            0u);
  DeleteFileW(log.c_str());
}

}  // namespace
