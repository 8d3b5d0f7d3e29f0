// The reply queue: answers reach the main thread in the order workers hand
// them over, and none without a window to run them.
#include "bridge/main_thread_queue.h"

#include <vector>

#include "tests/native/bridge_fixture.h"

namespace brenvo_test {
namespace {

// Answers are delivered in the order workers hand them over.
TEST_F(BridgeTest, AnswersArriveInWorkerOrder) {
  LoadFakeEngine();
  VersionGate().Close();
  const int a = Call("get_tunnel_version");
  const int b = Call("get_device_id");
  Await(b);
  EXPECT_EQ(Peek(a).count, 0);
  VersionGate().Open();
  Await(a);
  std::lock_guard<std::mutex> lock(book_->mutex);
  EXPECT_EQ(book_->order, (std::vector<int>{b, a}));
}

TEST_F(BridgeTest, AReplyPostedWithoutAWindowIsDropped) {
  LoadFakeEngine();
  brenvo::MainThreadQueue::SetTargetWindow(nullptr);
  const int id = Call("get_device_id");
  // The worker holds the last share of the result: it is released once the
  // worker's answer has been posted and dropped.
  EXPECT_TRUE(WaitFor([&] { return Peek(id).released; }));
  brenvo::MainThreadQueue::RunPending();
  EXPECT_EQ(Peek(id).count, 0);
  EXPECT_EQ(EngineCallNames(), std::vector<std::string>{"op_device_id"});
  // Leave the fixture nothing to wait for.
  std::lock_guard<std::mutex> lock(book_->mutex);
  book_->answers.erase(id);
}

TEST_F(BridgeTest, QueuedTasksRunInOrderAndLaterOnesWaitForTheNextRun) {
  std::vector<int> ran;
  brenvo::MainThreadQueue::Post([&] {
    ran.push_back(1);
    brenvo::MainThreadQueue::Post([&] { ran.push_back(3); });
  });
  brenvo::MainThreadQueue::Post([&] { ran.push_back(2); });
  brenvo::MainThreadQueue::RunPending();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  brenvo::MainThreadQueue::RunPending();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

}  // namespace
}  // namespace brenvo_test
