#include "tests/native/bridge_fixture.h"

#include <flutter/method_call.h>
#include <flutter/method_result.h>

#include <thread>

#include "bridge/engine_library.h"
#include "bridge/main_thread_queue.h"
#include "bridge/option_cache.h"
#include "bridge/tunnel_state.h"
#include "bridge/vpn_channel.h"
#include "bridge/worker.h"
#include "diagnostics/debug_channel.h"
#include "platform/native_window.h"
#include "testing/bridge_state_reset.h"

namespace brenvo_test {
namespace {

std::thread::id main_thread;

}  // namespace

bool WaitFor(const std::function<bool()>& done,
             std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Never destroyed, so that no late wake-up can reach a dead loop.
MainLoop& TestLoop() {
  static auto* loop = new MainLoop();
  return *loop;
}

void BridgeTest::SetUp() {
  main_thread = std::this_thread::get_id();
  ResetFakeEngine();
  brenvo::ResetEngineLibraryForTesting();
  brenvo::ResetTunnelStateForTesting();
  brenvo::OptionCache::ResetForTesting();
  loop_ = &TestLoop();
  brenvo::MainThreadQueue::SetTargetWindow(loop_->window());
}

void BridgeTest::TearDown() {
  // Wait for workers still running, so none outlives the fixture.
  AwaitAll();
  EXPECT_TRUE(Settle()) << "a worker did not end";
  EXPECT_EQ(AnsweredTwice(), std::vector<int>{}) << "calls answered twice";
  EXPECT_EQ(AnsweredOffMainThread(), std::vector<int>{})
      << "calls answered off the main thread";
  brenvo::MainThreadQueue::SetTargetWindow(nullptr);
  brenvo::MainThreadQueue::RunPending();
  platform::TakeDebugOutput();
}

void BridgeTest::LoadFakeEngine(const std::vector<std::string>& missing) {
  PublishFakeEngine(missing);
}

std::unique_ptr<flutter::MethodResult<flutter::EncodableValue>>
BridgeTest::NewResult(int* id) {
  *id = next_id_++;
  {
    std::lock_guard<std::mutex> lock(book_->mutex);
    book_->answers[*id];
  }
  // Every answer reaches the book: the once-only gate sits in the channel's
  // own result, not here, so a second answer counts.
  return std::make_unique<RecordingMethodResult>(
      [book = book_, id = *id](const RecordedAnswer& given) {
        std::lock_guard<std::mutex> lock(book->mutex);
        Answer& answer = book->answers[id];
        if (given.thread != main_thread) answer.main_thread = false;
        if (answer.count++ == 0) {
          static_cast<RecordedAnswer&>(answer) = given;
          book->order.push_back(id);
        }
      },
      [book = book_, id = *id] {
        std::lock_guard<std::mutex> lock(book->mutex);
        auto found = book->answers.find(id);
        if (found != book->answers.end()) found->second.released = true;
      });
}

int BridgeTest::Call(const std::string& method,
                     flutter::EncodableValue arguments, bool debug_channel) {
  int id = 0;
  std::unique_ptr<flutter::MethodResult<flutter::EncodableValue>> result =
      NewResult(&id);
  flutter::MethodCall<flutter::EncodableValue> call(
      method, std::make_unique<flutter::EncodableValue>(std::move(arguments)));
  if (debug_channel) {
    brenvo::DebugChannelHandler(call, std::move(result));
  } else {
    brenvo::VpnChannel(call, std::move(result));
  }
  return id;
}

Answer BridgeTest::Peek(int id) {
  std::lock_guard<std::mutex> lock(book_->mutex);
  return book_->answers[id];
}

Answer BridgeTest::Await(int id) {
  loop_->RunUntil([&] { return Peek(id).count > 0; }, std::chrono::seconds(30));
  return Peek(id);
}

Answer BridgeTest::Run(const std::string& method,
                       flutter::EncodableValue arguments) {
  return Await(Call(method, std::move(arguments)));
}

void BridgeTest::AwaitAll() {
  loop_->RunUntil(
      [&] {
        std::lock_guard<std::mutex> lock(book_->mutex);
        for (const auto& entry : book_->answers) {
          if (entry.second.count == 0) return false;
        }
        return true;
      },
      std::chrono::seconds(30));
}

bool BridgeTest::Settle() {
  const bool ended = WaitFor([] { return brenvo::RunningWorkers() == 0; });
  brenvo::MainThreadQueue::RunPending();
  return ended;
}

std::vector<int> BridgeTest::AnsweredTwice() {
  std::vector<int> ids;
  std::lock_guard<std::mutex> lock(book_->mutex);
  for (const auto& [id, answer] : book_->answers) {
    if (answer.count > 1) ids.push_back(id);
  }
  return ids;
}

std::vector<int> BridgeTest::AnsweredOffMainThread() {
  std::vector<int> ids;
  std::lock_guard<std::mutex> lock(book_->mutex);
  for (const auto& [id, answer] : book_->answers) {
    if (!answer.main_thread) ids.push_back(id);
  }
  return ids;
}

flutter::EncodableValue Map(
    std::initializer_list<std::pair<const char*, MapValue>> entries) {
  flutter::EncodableMap map;
  for (const auto& entry : entries) {
    map[flutter::EncodableValue(entry.first)] = entry.second.value;
  }
  return flutter::EncodableValue(std::move(map));
}

}  // namespace brenvo_test
