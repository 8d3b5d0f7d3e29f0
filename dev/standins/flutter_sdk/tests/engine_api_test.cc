// The stand-in engine's C API beyond what the host calls: what the client
// wrapper and plugins use (textures, the messenger's lock and sends,
// registrars, window hooks, platform tasks), through the import library
// exactly as they link it.

#include <flutter_windows.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using nlohmann::json;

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

// Dispatches what is queued now.
void PumpPending() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    DispatchMessageW(&message);
  }
}

// The build leaves data\flutter_assets beside this program.
FlutterDesktopEngineRef CreateEngine(const char* entrypoint = nullptr) {
  FlutterDesktopEngineProperties properties{};
  properties.assets_path = L"data\\flutter_assets";
  properties.icu_data_path = L"data\\icudtl.dat";
  properties.aot_library_path = L"data\\app.so";
  properties.dart_entrypoint = entrypoint;
  return FlutterDesktopEngineCreate(&properties);
}

class ScopedLog {
 public:
  ScopedLog() {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    path_ = std::wstring(folder) + L"engine_api_test_" +
            std::to_wstring(GetCurrentProcessId()) + L".log";
    DeleteFileW(path_.c_str());
    SetEnvironmentVariableW(L"BRENVO_FLUTTER_LOG", path_.c_str());
  }
  ~ScopedLog() {
    SetEnvironmentVariableW(L"BRENVO_FLUTTER_LOG", nullptr);
    DeleteFileW(path_.c_str());
  }
  std::vector<json> Events(const std::string& kind) const {
    std::ifstream in(std::filesystem::path(path_), std::ios::binary);
    std::vector<json> events;
    std::string line;
    while (std::getline(in, line)) {
      json event = json::parse(line);
      if (event["event"] == kind) events.push_back(event);
    }
    return events;
  }

 private:
  std::wstring path_;
};

TEST(EngineApiTest, RunsOnceWithTheEntryPointOfItsProperties) {
  FlutterDesktopEngineRef plain = CreateEngine();
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(FlutterDesktopEngineRun(plain, nullptr));
  EXPECT_FALSE(FlutterDesktopEngineRun(plain, nullptr));  // already running
  EXPECT_EQ(FlutterDesktopEngineProcessMessages(plain), 0u);
  EXPECT_TRUE(FlutterDesktopEngineDestroy(plain));

  FlutterDesktopEngineRef named = CreateEngine("secondary");
  ASSERT_NE(named, nullptr);
  EXPECT_FALSE(FlutterDesktopEngineRun(named, "other"));  // conflicts
  EXPECT_TRUE(FlutterDesktopEngineRun(named, "secondary"));
  EXPECT_TRUE(FlutterDesktopEngineDestroy(named));

  // A view controller runs the engine it takes over, unless it already runs.
  for (bool run_first : {false, true}) {
    FlutterDesktopEngineRef engine = CreateEngine();
    ASSERT_NE(engine, nullptr);
    if (run_first) {
      ASSERT_TRUE(FlutterDesktopEngineRun(engine, nullptr));
    }
    FlutterDesktopViewControllerRef controller =
        FlutterDesktopViewControllerCreate(100, 50, engine);
    ASSERT_NE(controller, nullptr) << run_first;
    EXPECT_FALSE(FlutterDesktopEngineRun(engine, nullptr));
    EXPECT_EQ(FlutterDesktopViewControllerGetViewId(controller), 0);
    FlutterDesktopViewControllerDestroy(controller);
  }
}

TEST(EngineApiTest, TextureRegistrarKeepsTexturesUntilUnregistered) {
  FlutterDesktopEngineRef engine = CreateEngine();
  ASSERT_NE(engine, nullptr);
  FlutterDesktopTextureRegistrarRef textures =
      FlutterDesktopEngineGetTextureRegistrar(engine);
  ASSERT_NE(textures, nullptr);
  EXPECT_EQ(FlutterDesktopRegistrarGetTextureRegistrar(
                FlutterDesktopEngineGetPluginRegistrar(engine, "P")),
            textures);

  FlutterDesktopTextureInfo pixels{};
  pixels.type = kFlutterDesktopPixelBufferTexture;
  pixels.pixel_buffer_config.callback = [](size_t, size_t, void*) {
    return static_cast<const FlutterDesktopPixelBuffer*>(nullptr);
  };
  FlutterDesktopTextureInfo surface{};
  surface.type = kFlutterDesktopGpuSurfaceTexture;
  surface.gpu_surface_config.struct_size = sizeof(surface.gpu_surface_config);
  surface.gpu_surface_config.type =
      kFlutterDesktopGpuSurfaceTypeDxgiSharedHandle;
  surface.gpu_surface_config.callback = [](size_t, size_t, void*) {
    return static_cast<const FlutterDesktopGpuSurfaceDescriptor*>(nullptr);
  };
  FlutterDesktopTextureInfo no_callback{};
  no_callback.type = kFlutterDesktopPixelBufferTexture;

  EXPECT_EQ(
      FlutterDesktopTextureRegistrarRegisterExternalTexture(textures, &pixels),
      1);
  EXPECT_EQ(
      FlutterDesktopTextureRegistrarRegisterExternalTexture(textures, &surface),
      2);
  EXPECT_EQ(FlutterDesktopTextureRegistrarRegisterExternalTexture(textures,
                                                                  &no_callback),
            -1);
  EXPECT_EQ(
      FlutterDesktopTextureRegistrarRegisterExternalTexture(textures, nullptr),
      -1);
  EXPECT_TRUE(FlutterDesktopTextureRegistrarMarkExternalTextureFrameAvailable(
      textures, 1));
  EXPECT_FALSE(FlutterDesktopTextureRegistrarMarkExternalTextureFrameAvailable(
      textures, 3));

  // Unregistering calls back once the texture is gone, known or not.
  int gone = 0;
  auto count = [](void* data) { ++*static_cast<int*>(data); };
  FlutterDesktopTextureRegistrarUnregisterExternalTexture(textures, 1, count,
                                                          &gone);
  EXPECT_EQ(gone, 1);
  EXPECT_FALSE(FlutterDesktopTextureRegistrarMarkExternalTextureFrameAvailable(
      textures, 1));
  EXPECT_TRUE(FlutterDesktopTextureRegistrarMarkExternalTextureFrameAvailable(
      textures, 2));
  FlutterDesktopTextureRegistrarUnregisterExternalTexture(textures, 1, count,
                                                          &gone);
  EXPECT_EQ(gone, 2);
  EXPECT_EQ(
      FlutterDesktopTextureRegistrarRegisterExternalTexture(textures, &pixels),
      3);  // ids are not reused
  EXPECT_TRUE(FlutterDesktopEngineDestroy(engine));
}

TEST(EngineApiTest, MessengerLockIsRecursiveAndKeepsOtherThreadsOut) {
  FlutterDesktopEngineRef engine = CreateEngine();
  ASSERT_NE(engine, nullptr);
  FlutterDesktopMessengerRef messenger =
      FlutterDesktopEngineGetMessenger(engine);
  EXPECT_EQ(FlutterDesktopMessengerLock(messenger), messenger);
  EXPECT_EQ(FlutterDesktopMessengerLock(messenger), messenger);
  EXPECT_TRUE(FlutterDesktopMessengerIsAvailable(messenger));  // takes it too
  std::atomic<bool> entered{false};
  std::thread other([&] {
    FlutterDesktopMessengerLock(messenger);
    entered = true;
    FlutterDesktopMessengerUnlock(messenger);
  });
  Sleep(100);
  EXPECT_FALSE(entered);
  FlutterDesktopMessengerUnlock(messenger);
  Sleep(50);
  EXPECT_FALSE(entered);  // still held once
  FlutterDesktopMessengerUnlock(messenger);
  other.join();
  EXPECT_TRUE(entered);

  // A holder's reference outlives the engine; the engine does not.
  FlutterDesktopMessengerRef kept = FlutterDesktopMessengerAddRef(messenger);
  EXPECT_EQ(FlutterDesktopMessengerAddRef(kept), kept);
  EXPECT_TRUE(FlutterDesktopEngineDestroy(engine));
  EXPECT_FALSE(FlutterDesktopMessengerIsAvailable(kept));
  const uint8_t bytes[] = {1};
  EXPECT_FALSE(FlutterDesktopMessengerSend(kept, "c", bytes, sizeof(bytes)));
  FlutterDesktopMessengerRelease(kept);
  EXPECT_FALSE(FlutterDesktopMessengerIsAvailable(kept));
  FlutterDesktopMessengerRelease(kept);
}

struct Replies {
  int count = 0;
  size_t size = 99;
  DWORD thread = 0;
};

void CountReply(const uint8_t* data, size_t size, void* user_data) {
  auto* replies = static_cast<Replies*>(user_data);
  ++replies->count;
  replies->size = data == nullptr ? size : 100 + size;
  replies->thread = GetCurrentThreadId();
}

TEST(EngineApiTest, SentMessagesAreRecordedAndRepliedEmptyOnThePlatformThread) {
  ScopedLog log;
  FlutterDesktopEngineRef engine = CreateEngine();
  ASSERT_NE(engine, nullptr);
  FlutterDesktopMessengerRef messenger =
      FlutterDesktopEngineGetMessenger(engine);
  const uint8_t bytes[] = {0x07, 0x02, 'h', 'i'};
  EXPECT_TRUE(
      FlutterDesktopMessengerSend(messenger, "to/dart", bytes, sizeof(bytes)));
  Replies main_replies;
  EXPECT_TRUE(FlutterDesktopMessengerSendWithReply(
      messenger, "to/dart", nullptr, 0, CountReply, &main_replies));
  Replies other_replies;
  std::thread([&] {
    FlutterDesktopMessengerLock(messenger);
    EXPECT_TRUE(FlutterDesktopMessengerSendWithReply(
        messenger, "from/worker", bytes, 1, CountReply, &other_replies));
    FlutterDesktopMessengerUnlock(messenger);
  }).join();
  EXPECT_EQ(main_replies.count, 0);  // from the message loop, not the call
  ASSERT_TRUE(PumpUntil(
      [&] { return main_replies.count == 1 && other_replies.count == 1; }));
  for (const Replies& replies : {main_replies, other_replies}) {
    EXPECT_EQ(replies.size, 0u);
    EXPECT_EQ(replies.thread, GetCurrentThreadId());
  }

  // A reply still due when the engine goes comes at shutdown.
  Replies late;
  EXPECT_TRUE(FlutterDesktopMessengerSendWithReply(messenger, "to/dart", bytes,
                                                   1, CountReply, &late));
  EXPECT_TRUE(FlutterDesktopEngineDestroy(engine));
  EXPECT_EQ(late.count, 1);
  EXPECT_EQ(late.size, 0u);

  std::vector<json> messages = log.Events("message");
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[0], json({{"event", "message"},
                               {"channel", "to/dart"},
                               {"data", "07026869"},
                               {"reply", false}}));
  EXPECT_EQ(messages[1]["data"], "");
  EXPECT_EQ(messages[1]["reply"], true);
  EXPECT_EQ(messages[2]["channel"], "from/worker");
}

TEST(EngineApiTest, PlatformTasksRunFromTheLoopOrAreCancelledAtShutdown) {
  FlutterDesktopEngineRef engine = CreateEngine();
  ASSERT_NE(engine, nullptr);
  EXPECT_TRUE(FlutterDesktopEngineIsPlatformThread(engine));
  bool other_is_platform = true;
  std::thread([&] {
    other_is_platform = FlutterDesktopEngineIsPlatformThread(engine);
  }).join();
  EXPECT_FALSE(other_is_platform);

  struct Task {
    int runs = 0;
    int cancels = 0;
    DWORD thread = 0;
  };
  auto run = [](void* data) {
    auto* task = static_cast<Task*>(data);
    ++task->runs;
    task->thread = GetCurrentThreadId();
  };
  auto cancel = [](void* data) { ++static_cast<Task*>(data)->cancels; };
  Task here, there, dropped, dropped_without_cancel;
  FlutterDesktopEnginePostPlatformThreadTask(engine, run, cancel, &here);
  std::thread([&] {
    FlutterDesktopEnginePostPlatformThreadTask(engine, run, cancel, &there);
  }).join();
  EXPECT_EQ(here.runs, 0);  // posted, not run in the call
  ASSERT_TRUE(PumpUntil([&] { return here.runs == 1 && there.runs == 1; }));
  EXPECT_EQ(there.thread, GetCurrentThreadId());

  FlutterDesktopEnginePostPlatformThreadTask(engine, run, cancel, &dropped);
  FlutterDesktopEnginePostPlatformThreadTask(engine, run, nullptr,
                                             &dropped_without_cancel);
  EXPECT_TRUE(FlutterDesktopEngineDestroy(engine));
  PumpPending();
  EXPECT_EQ(dropped.runs, 0);
  EXPECT_EQ(dropped.cancels, 1);
  EXPECT_EQ(dropped_without_cancel.runs, 0);
  for (const Task* task : {&here, &there}) EXPECT_EQ(task->cancels, 0);
}

// A plugin's top-level hook: handles `message` when it is `wanted`.
struct Hook {
  UINT wanted = 0;
  LRESULT answer = 0;
  int calls = 0;
};

bool HookA(HWND, UINT message, WPARAM, LPARAM, void* data, LRESULT* result) {
  auto* hook = static_cast<Hook*>(data);
  ++hook->calls;
  if (message != hook->wanted) return false;
  *result = hook->answer;
  return true;
}

bool HookB(HWND window, UINT message, WPARAM w, LPARAM l, void* data,
           LRESULT* result) {
  return HookA(window, message, w, l, data, result);
}

class ControllerTest : public testing::Test {
 protected:
  void SetUp() override {
    FlutterDesktopEngineRef engine = CreateEngine();
    ASSERT_NE(engine, nullptr);
    controller_ = FlutterDesktopViewControllerCreate(100, 50, engine);
    ASSERT_NE(controller_, nullptr);
    engine_ = FlutterDesktopViewControllerGetEngine(controller_);
  }
  void TearDown() override {
    if (controller_ != nullptr)
      FlutterDesktopViewControllerDestroy(controller_);
  }

  bool Offer(UINT message, LRESULT* result) {
    return FlutterDesktopViewControllerHandleTopLevelWindowProc(
        controller_, nullptr, message, 0, 0, result);
  }

  FlutterDesktopViewControllerRef controller_ = nullptr;
  FlutterDesktopEngineRef engine_ = nullptr;
};

TEST_F(ControllerTest, RegistrarsSeeTheImplicitViewOnly) {
  FlutterDesktopPluginRegistrarRef registrar =
      FlutterDesktopEngineGetPluginRegistrar(engine_, "ViewPlugin");
  FlutterDesktopViewRef view = FlutterDesktopViewControllerGetView(controller_);
  EXPECT_EQ(FlutterDesktopPluginRegistrarGetView(registrar), view);
  EXPECT_EQ(FlutterDesktopPluginRegistrarGetViewById(registrar, 0), view);
  EXPECT_EQ(FlutterDesktopPluginRegistrarGetViewById(registrar, 1), nullptr);

  // No GPU: no adapter, and the out-parameter says so.
  auto* const not_null = reinterpret_cast<IDXGIAdapter*>(8);
  IDXGIAdapter* adapter = not_null;
  EXPECT_FALSE(
      FlutterDesktopPluginRegistrarGetGraphicsAdapter(registrar, &adapter));
  EXPECT_EQ(adapter, nullptr);
  adapter = not_null;
  EXPECT_FALSE(FlutterDesktopEngineGetGraphicsAdapter(engine_, &adapter));
  EXPECT_EQ(adapter, nullptr);
  EXPECT_EQ(FlutterDesktopViewGetGraphicsAdapter(view), nullptr);

  LRESULT result = 0;
  EXPECT_FALSE(FlutterDesktopEngineProcessExternalWindowMessage(
      engine_, FlutterDesktopViewGetHWND(view), WM_ACTIVATEAPP, TRUE, 0,
      &result));
  EXPECT_GT(FlutterDesktopGetDpiForHWND(nullptr), 0u);
  EXPECT_GT(FlutterDesktopGetDpiForHWND(FlutterDesktopViewGetHWND(view)), 0u);

  // Without a view controller there is no view.
  FlutterDesktopEngineRef headless = CreateEngine();
  ASSERT_NE(headless, nullptr);
  FlutterDesktopPluginRegistrarRef alone =
      FlutterDesktopEngineGetPluginRegistrar(headless, "ViewPlugin");
  EXPECT_EQ(FlutterDesktopPluginRegistrarGetView(alone), nullptr);
  EXPECT_EQ(FlutterDesktopPluginRegistrarGetViewById(alone, 0), nullptr);
  EXPECT_TRUE(FlutterDesktopEngineDestroy(headless));
}

TEST_F(ControllerTest, FirstTopLevelHookThatHandlesAMessageWins) {
  // One registrar serves every plugin, whatever name it asks by.
  FlutterDesktopPluginRegistrarRef first =
      FlutterDesktopEngineGetPluginRegistrar(engine_, "First");
  FlutterDesktopPluginRegistrarRef second =
      FlutterDesktopEngineGetPluginRegistrar(engine_, "Second");
  EXPECT_EQ(first, second);
  Hook a{WM_APP, 11}, c{WM_APP + 1, 33};
  FlutterDesktopPluginRegistrarRegisterTopLevelWindowProcDelegate(first, HookA,
                                                                  &a);
  FlutterDesktopPluginRegistrarRegisterTopLevelWindowProcDelegate(second, HookB,
                                                                  &c);
  LRESULT result = 0;
  EXPECT_TRUE(Offer(WM_APP, &result));
  EXPECT_EQ(result, 11);
  EXPECT_EQ(c.calls, 0);
  EXPECT_TRUE(Offer(WM_APP + 1, &result));
  EXPECT_EQ(result, 33);
  EXPECT_FALSE(Offer(WM_APP + 2, &result));
  EXPECT_EQ(c.calls, 2);

  // Registering a function again replaces its hook: it is asked once, and
  // last.
  Hook d{WM_APP + 1, 44};
  FlutterDesktopPluginRegistrarRegisterTopLevelWindowProcDelegate(second, HookA,
                                                                  &d);
  EXPECT_TRUE(Offer(WM_APP + 1, &result));
  EXPECT_EQ(result, 33);
  FlutterDesktopPluginRegistrarUnregisterTopLevelWindowProcDelegate(second,
                                                                    HookB);
  EXPECT_TRUE(Offer(WM_APP + 1, &result));
  EXPECT_EQ(result, 44);
  EXPECT_EQ(d.calls, 1);
  EXPECT_EQ(a.calls, 3);  // none since it was replaced
}

TEST_F(ControllerTest,
       DestructionHandlersRunOnceAtShutdownWhileTheEngineLives) {
  struct Seen {
    FlutterDesktopPluginRegistrarRef registrar = nullptr;
    int calls = 0;
    bool messenger_available = false;
  };
  static Seen seen;
  seen = Seen{};
  FlutterDesktopPluginRegistrarRef registrar =
      FlutterDesktopEngineGetPluginRegistrar(engine_, "Leaving");
  Hook hook{WM_APP, 1};
  FlutterDesktopPluginRegistrarRegisterTopLevelWindowProcDelegate(registrar,
                                                                  HookA, &hook);
  FlutterDesktopPluginRegistrarSetDestructionHandler(
      registrar, [](FlutterDesktopPluginRegistrarRef gone) {
        ++seen.calls;
        seen.registrar = gone;
        seen.messenger_available = FlutterDesktopMessengerIsAvailable(
            FlutterDesktopPluginRegistrarGetMessenger(gone));
        // As a plugin's registrar does when it goes.
        FlutterDesktopPluginRegistrarUnregisterTopLevelWindowProcDelegate(
            gone, HookA);
      });
  // Another library's handler on the shared registrar runs too; each
  // handler once, however often it was set.
  static int other_calls;
  other_calls = 0;
  auto other = [](FlutterDesktopPluginRegistrarRef) { ++other_calls; };
  FlutterDesktopPluginRegistrarRef staying =
      FlutterDesktopEngineGetPluginRegistrar(engine_, "Staying");
  FlutterDesktopPluginRegistrarSetDestructionHandler(staying, other);
  FlutterDesktopPluginRegistrarSetDestructionHandler(staying, other);
  EXPECT_EQ(seen.calls, 0);
  FlutterDesktopViewControllerDestroy(controller_);
  controller_ = nullptr;
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(other_calls, 1);
  EXPECT_EQ(seen.registrar, registrar);
  EXPECT_TRUE(seen.messenger_available);
}

}  // namespace
