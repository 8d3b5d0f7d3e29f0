// The console handler as the system calls it: on a thread of its own, with
// each event. Linked with stand-ins for the tunnel's shutdown and the
// process's end that record what ran; those that never return end the
// handler's thread instead. The way out is claimed once per process, so each
// test runs in a process of its own (see CMakeLists.txt).
#include "runner/console_events.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "bridge/engine_shutdown.h"
#include "runner/process_end.h"
#include "runner/way_out.h"

namespace {

// The exit code of a handler thread that never returned.
constexpr DWORD kNeverReturned = 0xE17D;

std::mutex ran_mutex;
std::vector<std::string> ran;

void Record(const char* step) {
  std::lock_guard<std::mutex> lock(ran_mutex);
  ran.push_back(step);
}

std::vector<std::string> TakeRan() {
  std::lock_guard<std::mutex> lock(ran_mutex);
  std::vector<std::string> taken;
  taken.swap(ran);
  return taken;
}

}  // namespace

namespace brenvo {

void EngineShutdown() { Record("shutdown"); }

void EndProcess() {
  Record("end");
  ExitThread(kNeverReturned);
}

void AwaitProcessEnd() {
  Record("await end");
  ExitThread(kNeverReturned);
}

}  // namespace brenvo

namespace {

struct Outcome {
  DWORD returned;  // TRUE, FALSE, or kNeverReturned
  std::vector<std::string> ran;
};

DWORD WINAPI HandlerThread(void* event) {
  return brenvo::OnConsoleEvent(
      static_cast<DWORD>(reinterpret_cast<uintptr_t>(event)));
}

Outcome Deliver(DWORD event) {
  HANDLE thread =
      CreateThread(nullptr, 0, HandlerThread,
                   reinterpret_cast<void*>(uintptr_t{event}), 0, nullptr);
  EXPECT_NE(thread, nullptr);
  Outcome outcome{0, {}};
  if (thread == nullptr) return outcome;
  EXPECT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
  GetExitCodeThread(thread, &outcome.returned);
  CloseHandle(thread);
  outcome.ran = TakeRan();
  return outcome;
}

using Steps = std::vector<std::string>;

// Events that are not the console's close: nothing runs, the process goes
// on (TRUE: handled) or the system's default applies (FALSE).
void ExpectOnlyTheCloseActs() {
  const struct {
    DWORD event;
    DWORD returned;
  } cases[] = {
      {CTRL_C_EVENT, TRUE},
      {CTRL_BREAK_EVENT, TRUE},
      {CTRL_LOGOFF_EVENT, FALSE},
      {CTRL_SHUTDOWN_EVENT, FALSE},
  };
  for (const auto& c : cases) {
    const Outcome outcome = Deliver(c.event);
    EXPECT_EQ(outcome.returned, c.returned) << c.event;
    EXPECT_EQ(outcome.ran, Steps{}) << c.event;
  }
}

TEST(ConsoleEvents, TheCloseShutsDownAndEndsTheProcessOnce) {
  ExpectOnlyTheCloseActs();
  const Outcome closed = Deliver(CTRL_CLOSE_EVENT);
  EXPECT_EQ(closed.returned, kNeverReturned);
  EXPECT_EQ(closed.ran, (Steps{"shutdown", "end"}));
  // The main thread's way out, reached meanwhile, is not its own.
  EXPECT_FALSE(brenvo::ClaimWayOut(brenvo::WayOutBy::kMainThread));
  // A second close does not shut down again.
  const Outcome again = Deliver(CTRL_CLOSE_EVENT);
  EXPECT_EQ(again.returned, kNeverReturned);
  EXPECT_EQ(again.ran, Steps{"await end"});
}

TEST(ConsoleEvents, TheCloseLeavesAMainThreadOnItsWayOutToEndTheProcess) {
  ASSERT_TRUE(brenvo::ClaimWayOut(brenvo::WayOutBy::kMainThread));
  // Claimed before: the end of the session's shutdown, then the loop's end.
  EXPECT_TRUE(brenvo::ClaimWayOut(brenvo::WayOutBy::kMainThread));
  const Outcome closed = Deliver(CTRL_CLOSE_EVENT);
  EXPECT_EQ(closed.returned, kNeverReturned);
  EXPECT_EQ(closed.ran, Steps{"await end"});
  ExpectOnlyTheCloseActs();
}

}  // namespace
