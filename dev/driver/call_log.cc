#include "driver/call_log.h"

#include <iostream>
#include <optional>
#include <utility>

#include "driver/answer_reader.h"
#include "driver/json_values.h"

namespace driver {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Bytes that are no method envelope are reported as an error answer with this
// code and the bytes as details, so a transcript shows what came back.
constexpr char kMalformedAnswer[] = "malformed_answer";

// The part of an "answer" event that follows "ms": one key, "success",
// "error" or "not_implemented".
ordered_json DescribeAnswer(const uint8_t* data, size_t size) {
  ordered_json outcome = ordered_json::object();
  std::optional<Answer> reply = ReadAnswer(data, size);
  if (!reply) {
    ordered_json error = ordered_json::object();
    error["code"] = kMalformedAnswer;
    error["message"] = "the answer is not a method envelope";
    error["details"] = ValueToJson(
        flutter::EncodableValue(std::vector<uint8_t>(data, data + size)));
    outcome["error"] = std::move(error);
    return outcome;
  }
  switch (reply->kind) {
    case Answer::Kind::kSuccess:
      outcome["success"] = ValueToJson(reply->value);
      break;
    case Answer::Kind::kError: {
      ordered_json error = ordered_json::object();
      error["code"] = reply->code;
      error["message"] = reply->message ? ordered_json(*reply->message)
                                        : ordered_json(nullptr);
      error["details"] = ValueToJson(reply->value);
      outcome["error"] = std::move(error);
      break;
    }
    case Answer::Kind::kNotImplemented:
      outcome["not_implemented"] = true;
      break;
  }
  return outcome;
}

ordered_json NewEvent(const char* name) {
  ordered_json event = ordered_json::object();
  event["event"] = name;
  return event;
}

}  // namespace

CallLog::CallLog(std::ostream* events)
    : events_(events), start_(std::chrono::steady_clock::now()) {}

void CallLog::Ready() {
  std::lock_guard<std::mutex> lock(mutex_);
  ordered_json event = NewEvent("ready");
  event["ms"] = Ms();
  Write(event);
}

CallLog::SendOutcome CallLog::Sent(const json& id, const json& method) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (stopping_) return SendOutcome::kFinished;
  std::string key = id.dump();
  Call call{ordered_json(id), ordered_json(method)};
  if (!calls_.emplace(key, std::move(call)).second) {
    return SendOutcome::kIdUsed;
  }
  order_.push_back(key);
  ordered_json event = NewEvent("sent");
  event["id"] = calls_[key].id;
  event["method"] = calls_[key].method;
  event["ms"] = Ms();
  Write(event);
  return SendOutcome::kSend;
}

void CallLog::Answered(const std::string& key, const uint8_t* data,
                       size_t size) {
  // Decoding needs no lock; the main thread should not wait on the driver.
  ordered_json outcome = DescribeAnswer(data, size);
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = calls_.find(key);
  if (closed_ || found == calls_.end()) return;
  Call& call = found->second;
  ++call.answers;
  ordered_json event = NewEvent(call.answers == 1 ? "answer" : "duplicate");
  event["id"] = call.id;
  if (call.answers == 1) event["method"] = call.method;
  event["ms"] = Ms();
  if (call.answers == 1) event.update(outcome);
  Write(event);
  changed_.notify_all();
}

bool CallLog::Known(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_.count(key) != 0;
}

std::vector<std::string> CallLog::AllKeys() {
  std::lock_guard<std::mutex> lock(mutex_);
  return order_;
}

void CallLog::Await(const std::vector<std::string>& keys,
                    std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (WaitLocked(lock, keys, timeout) || stopping_) return;
  ordered_json event = NewEvent("timeout");
  event["ids"] = Unanswered(keys);
  event["ms"] = Ms();
  Write(event);
}

void CallLog::AwaitAll(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  std::vector<std::string> keys = order_;
  WaitLocked(lock, keys, timeout);
}

void CallLog::Sleep(std::chrono::milliseconds duration) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait_for(lock, duration, [this] { return stopping_; });
}

void CallLog::WindowVisible(bool visible) {
  std::lock_guard<std::mutex> lock(mutex_);
  ordered_json event = NewEvent("window");
  event["visible"] = visible;
  event["ms"] = Ms();
  Write(event);
}

void CallLog::Link(const std::vector<std::string>& args) {
  std::lock_guard<std::mutex> lock(mutex_);
  ordered_json event = NewEvent("link");
  event["args"] = args;
  event["ms"] = Ms();
  Write(event);
}

void CallLog::ExitRequest() {
  std::lock_guard<std::mutex> lock(mutex_);
  ordered_json event = NewEvent("exit_request");
  event["ms"] = Ms();
  Write(event);
}

void CallLog::Done() {
  std::lock_guard<std::mutex> lock(mutex_);
  DoneLocked();
}

void CallLog::Finish() {
  // One lock for both, so that no command starts between "done" and the stop.
  std::lock_guard<std::mutex> lock(mutex_);
  DoneLocked();
  stopping_ = true;
  changed_.notify_all();
}

void CallLog::DoneLocked() {
  if (done_written_) return;
  done_written_ = true;
  ordered_json event = NewEvent("done");
  event["unanswered"] = Unanswered(order_);
  event["ms"] = Ms();
  Write(event);
}

void CallLog::Complain(const std::string& what) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::cerr << "interface driver: " << what << std::endl;
}

bool CallLog::stopping() {
  std::lock_guard<std::mutex> lock(mutex_);
  return stopping_;
}

void CallLog::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopping_ = true;
  closed_ = true;
  changed_.notify_all();
}

int64_t CallLog::Ms() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now() - start_)
      .count();
}

void CallLog::Write(const ordered_json& event) {
  if (closed_) return;
  // Strings from an answer need not be UTF-8; a transcript line must be.
  *events_ << event.dump(-1, ' ', false, json::error_handler_t::replace)
           << std::endl;
}

bool CallLog::AllAnswered(const std::vector<std::string>& keys) const {
  for (const std::string& key : keys) {
    if (calls_.at(key).answers == 0) return false;
  }
  return true;
}

ordered_json CallLog::Unanswered(const std::vector<std::string>& keys) const {
  ordered_json ids = ordered_json::array();
  for (const std::string& key : keys) {
    const Call& call = calls_.at(key);
    if (call.answers == 0) ids.push_back(call.id);
  }
  return ids;
}

bool CallLog::WaitLocked(std::unique_lock<std::mutex>& lock,
                         const std::vector<std::string>& keys,
                         std::chrono::milliseconds timeout) {
  changed_.wait_for(lock, timeout,
                    [&] { return stopping_ || AllAnswered(keys); });
  return AllAnswered(keys);
}

}  // namespace driver
