// The hand-off figures of the Windows build, for running under Wine (or on
// Windows): the reply hop, from ReplySuccess on a worker to the MethodResult
// call on the main thread, against a bare PostMessageW from the same worker
// to the same window; and the main thread's time in the handler for a
// worker row against a bare start of the thread the product starts (the C
// runtime's _beginthreadex, its handle closed at once), with "get_status"
// as an absolute median beside the two clock reads each of its samples holds.
// Google Benchmark is not built for MinGW, so the program times itself and
// prints medians.
//
//   handoff_win.exe [samples]     (default 1000 per figure)
//
// It loads the demo engine through "access" from its own folder.
#include <process.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "bench/answer_slot.h"
#include "bench/helper_thread.h"
#include "bench/samples.h"
#include "bridge/engine_reply.h"
#include "bridge/main_thread_queue.h"
#include "bridge/vpn_channel.h"

namespace {

using brenvo_bench::AnswerSlot;
using brenvo_bench::Clock;
using brenvo_bench::NanosecondsBetween;
using brenvo_bench::Paired;
using brenvo_bench::Samples;
using brenvo_bench::SlotResult;

constexpr UINT kFloorMessage = WM_APP + 3;
constexpr DWORD kWaitLimitMs = 30000;
const wchar_t kClassName[] = L"BRENVO_HANDOFF_BENCH";

// When the floor's message reached the window.
std::atomic<bool> floor_seen{false};
Clock::time_point floor_arrived;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam,
                            LPARAM lparam) {
  if (message == brenvo::kRunPendingTasksMessage) {
    brenvo::MainThreadQueue::RunPending();
    return 0;
  }
  if (message == kFloorMessage) {
    floor_arrived = Clock::now();
    floor_seen = true;
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// A message-only window on this thread, the target of the reply queue.
class MainWindow {
 public:
  MainWindow() {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = WindowProc;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = kClassName;
    RegisterClassW(&window_class);
    window_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
    brenvo::MainThreadQueue::SetTargetWindow(window_);
  }
  ~MainWindow() {
    brenvo::MainThreadQueue::SetTargetWindow(nullptr);
    brenvo::MainThreadQueue::RunPending();
    if (window_ != nullptr) DestroyWindow(window_);
  }
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  HWND handle() const { return window_; }

 private:
  HWND window_ = nullptr;
};

// Runs this thread's messages until `done` holds; false after the limit.
bool PumpUntil(const std::function<bool()>& done) {
  const ULONGLONG until = GetTickCount64() + kWaitLimitMs;
  while (!done()) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      DispatchMessageW(&message);
      if (done()) return true;
    }
    const ULONGLONG now = GetTickCount64();
    if (now >= until) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE,
                              static_cast<DWORD>(until - now), QS_ALLINPUT);
  }
  return true;
}

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "handoff_win: %s\n", what);
  std::exit(1);
}

std::shared_ptr<AnswerSlot> Send(const std::string& method) {
  auto slot = std::make_shared<AnswerSlot>();
  brenvo::VpnChannel(
      flutter::MethodCall<flutter::EncodableValue>(method, nullptr),
      std::make_unique<SlotResult>(slot));
  return slot;
}

bool Answered(const AnswerSlot& slot) {
  return PumpUntil([&] { return slot.count.load() > 0; });
}

double TimeReplyHop(brenvo_bench::HelperThread& helper) {
  auto slot = std::make_shared<AnswerSlot>();
  Clock::time_point sent;
  helper.Run(
      [reply = brenvo::MakeEngineReply(std::make_unique<SlotResult>(slot)),
       &sent] {
        brenvo_bench::LetMainThreadSleep();
        sent = Clock::now();
        brenvo::ReplySuccess(reply);
      });
  Require(Answered(*slot), "a reply was lost");
  return NanosecondsBetween(sent, slot->at);
}

double TimeBarePost(brenvo_bench::HelperThread& helper, HWND window) {
  floor_seen = false;
  Clock::time_point sent;
  helper.Run([window, &sent] {
    brenvo_bench::LetMainThreadSleep();
    sent = Clock::now();
    PostMessageW(window, kFloorMessage, 0, 0);
  });
  Require(PumpUntil([] { return floor_seen.load(); }), "a message was lost");
  return NanosecondsBetween(sent, floor_arrived);
}

double TimeHandler(const std::string& method, bool worker) {
  auto slot = std::make_shared<AnswerSlot>();
  const flutter::MethodCall<flutter::EncodableValue> call(method, nullptr);
  auto result = std::make_unique<SlotResult>(slot);
  const Clock::time_point start = Clock::now();
  brenvo::VpnChannel(call, std::move(result));
  const double took = NanosecondsBetween(start, Clock::now());
  if (worker) Require(Answered(*slot), "a worker row was not answered");
  return took;
}

unsigned __stdcall MarkDone(void* done) {
  static_cast<std::atomic<bool>*>(done)->store(true);
  return 0;
}

// The floor of a worker row: the thread start the product makes, with an
// empty body. Waits until the thread has run, so that the next sample
// starts from the same state.
double TimeBareThread() {
  std::atomic<bool> done{false};
  const Clock::time_point start = Clock::now();
  const uintptr_t thread =
      _beginthreadex(nullptr, 0, &MarkDone, &done, 0, nullptr);
  if (thread != 0) CloseHandle(reinterpret_cast<HANDLE>(thread));
  const double took = NanosecondsBetween(start, Clock::now());
  Require(thread != 0, "a bare thread did not start");
  while (!done.load()) Sleep(0);
  return took;
}

// What an inline sample holds besides the handler: the two clock reads.
double TimeEmptyInterval() {
  const Clock::time_point start = Clock::now();
  return NanosecondsBetween(start, Clock::now());
}

void LetThreadsExit() { Sleep(1); }

void Print(const char* figure, const Paired& paired, const char* floor) {
  std::printf("%-28s median %10.0f ns   %-34s %10.0f ns   ratio %.2f\n", figure,
              paired.subject.Median(), floor, paired.floor.Median(),
              paired.Ratio());
}

}  // namespace

int main(int argc, char** argv) {
  const int samples = argc > 1 ? std::atoi(argv[1]) : 1000;
  Require(samples > 0, "the sample count must be positive");
  MainWindow window;
  Require(Answered(*Send("access")), "\"access\" was not answered");

  Paired hop;
  {
    brenvo_bench::HelperThread helper;
    for (int i = 0; i < samples; ++i) {
      if (i % 2 == 0) {
        hop.subject.Add(TimeReplyHop(helper));
        hop.floor.Add(TimeBarePost(helper, window.handle()));
      } else {
        hop.floor.Add(TimeBarePost(helper, window.handle()));
        hop.subject.Add(TimeReplyHop(helper));
      }
    }
  }

  Paired worker_row;
  for (int i = 0; i < samples; ++i) {
    const bool subject_first = i % 2 == 0;
    if (!subject_first) worker_row.floor.Add(TimeBareThread());
    LetThreadsExit();
    worker_row.subject.Add(TimeHandler("get_device_id", true));
    LetThreadsExit();
    if (subject_first) worker_row.floor.Add(TimeBareThread());
    LetThreadsExit();
  }

  Samples get_status;
  Samples empty_interval;
  for (int i = 0; i < samples * 10; ++i) {
    get_status.Add(TimeHandler("get_status", false));
    empty_interval.Add(TimeEmptyInterval());
  }

  std::printf("samples per figure: %d (get_status: %d)\n", samples,
              samples * 10);
  Print("reply hop", hop, "floor (bare PostMessageW)");
  Print("worker row get_device_id", worker_row,
        "floor (_beginthreadex+CloseHandle)");
  std::printf("%-28s median %10.0f ns\n", "inline row get_status",
              get_status.Median());
  std::printf("%-28s median %10.0f ns\n", "empty interval (two clock reads)",
              empty_interval.Median());
  return 0;
}
