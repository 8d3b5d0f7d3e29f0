#include "testing/explorer/tests/toy_program.h"

#include <utility>

namespace explorer_test {
namespace {

thread_local int held_id = -1;

}  // namespace

ToyProgram::~ToyProgram() {
  JoinEnded();
  for (Running& left : running_) left.thread.detach();
}

void ToyProgram::AddThread(std::function<void()> body) {
  bodies_.push_back(std::move(body));
}

void ToyProgram::Start(std::function<void()> body) {
  const int id = scheduler_.ThreadStarting();
  auto ended = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([this, id, ended, body = std::move(body)] {
    held_id = id;
    body();
    // Last: once it has ended, the explorer may reset what the body used.
    ended->store(true);
    scheduler_.ThreadEnded(id);
  });
  std::lock_guard<std::mutex> lock(mutex_);
  running_.push_back({std::move(thread), std::move(ended)});
}

void ToyProgram::Hold(const Point& point, const Condition& until) {
  scheduler_.Reach(held_id, point, until);
}

bool ToyProgram::HoldBounded(const Point& point, const Condition& settled) {
  return scheduler_.ReachBounded(held_id, point, settled);
}

void ToyProgram::Reset() {
  JoinEnded();
  if (reset) reset();
}

void ToyProgram::Main() {
  held_id = 0;
  for (const std::function<void()>& body : bodies_) Start(body);
}

std::vector<std::string> ToyProgram::Check(const explorer::Ordering& ordering) {
  return check ? check(ordering) : std::vector<std::string>{};
}

void ToyProgram::JoinEnded() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<Running> left;
  for (Running& running : running_) {
    if (running.ended->load()) {
      running.thread.join();
    } else {
      left.push_back(std::move(running));
    }
  }
  running_ = std::move(left);
}

}  // namespace explorer_test
