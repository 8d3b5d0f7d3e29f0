#ifndef BENCH_ANSWER_SLOT_H_
#define BENCH_ANSWER_SLOT_H_

#include <flutter/encodable_value.h>
#include <flutter/method_result.h>

#include <atomic>
#include <memory>
#include <string>

#include "bench/samples.h"

namespace brenvo_bench {

// When and how often one call was answered. Written and read on the main
// thread; `count` is atomic only so that a wrong-thread answer cannot race.
struct AnswerSlot {
  std::atomic<int> count{0};
  Clock::time_point at;
};

// The interface's end of one call, reduced to noting the answer's time (and
// counting the call in `total`, when one is given, at its first answer).
// Every answer reaches it, so a second one shows in `count`. An inline row
// answers inside the handler time a benchmark measures, so this result
// stays this small rather than being the tests' recording result.
class SlotResult : public flutter::MethodResult<flutter::EncodableValue> {
 public:
  explicit SlotResult(std::shared_ptr<AnswerSlot> slot,
                      std::shared_ptr<std::atomic<long>> total = nullptr)
      : slot_(std::move(slot)), total_(std::move(total)) {}

 protected:
  void SuccessInternal(const flutter::EncodableValue*) override { Note(); }
  void ErrorInternal(const std::string&, const std::string&,
                     const flutter::EncodableValue*) override {
    Note();
  }
  void NotImplementedInternal() override { Note(); }

 private:
  void Note() {
    slot_->at = Clock::now();
    if (++slot_->count == 1 && total_) ++*total_;
  }

  std::shared_ptr<AnswerSlot> slot_;
  std::shared_ptr<std::atomic<long>> total_;
};

}  // namespace brenvo_bench

#endif  // BENCH_ANSWER_SLOT_H_
