#ifndef DRIVER_CALL_LOG_H_
#define DRIVER_CALL_LOG_H_

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

namespace driver {

// The interface driver's record of its calls and the writer of its events.
// Answers arrive on the host's main thread while the driver's own thread
// sends, waits and writes, so one mutex guards both the record and the
// output: every event is one whole line, flushed at once.
//
// A call is known by the JSON text of its id, so 1 and "1" are two calls.
class CallLog {
 public:
  explicit CallLog(std::ostream* events);

  void Ready();
  // Records a call and writes "sent", unless the id was used before or the
  // log is finished: then nothing is written and the call must not be sent.
  // `method` is null for raw bytes.
  enum class SendOutcome { kSend, kIdUsed, kFinished };
  SendOutcome Sent(const nlohmann::json& id, const nlohmann::json& method);
  // Writes the answer (or "duplicate") for the call `key` and wakes waiters.
  void Answered(const std::string& key, const uint8_t* data, size_t size);

  bool Known(const std::string& key);
  std::vector<std::string> AllKeys();
  // Waits until each of `keys` is answered, Finish is called or `timeout`
  // passes; only the last writes a "timeout" event.
  void Await(const std::vector<std::string>& keys,
             std::chrono::milliseconds timeout);
  // Like Await for every call, but quiet: "done" will list what is missing.
  void AwaitAll(std::chrono::milliseconds timeout);
  void Sleep(std::chrono::milliseconds duration);

  void WindowVisible(bool visible);
  void Link(const std::vector<std::string>& args);
  void ExitRequest();
  // Writes "done" with the calls never answered, the first time only.
  void Done();
  // A line on standard error, under the same lock, since the events may go
  // to standard error too.
  void Complain(const std::string& what);

  // Done, and every wait ends now and for good.
  void Finish();
  bool stopping();
  // Stops and drops whatever is reported afterwards: the output stream may
  // be gone.
  void Close();

 private:
  struct Call {
    nlohmann::ordered_json id;
    nlohmann::ordered_json method;
    int answers = 0;
  };

  int64_t Ms() const;
  void DoneLocked();
  void Write(const nlohmann::ordered_json& event);
  bool AllAnswered(const std::vector<std::string>& keys) const;
  nlohmann::ordered_json Unanswered(const std::vector<std::string>& keys) const;
  // Waits with the lock held; true when every key was answered.
  bool WaitLocked(std::unique_lock<std::mutex>& lock,
                  const std::vector<std::string>& keys,
                  std::chrono::milliseconds timeout);

  std::ostream* events_;
  const std::chrono::steady_clock::time_point start_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, Call> calls_;  // by the id's JSON text
  std::vector<std::string> order_;     // keys in the order sent
  bool done_written_ = false;
  bool stopping_ = false;
  bool closed_ = false;
};

}  // namespace driver

#endif  // DRIVER_CALL_LOG_H_
