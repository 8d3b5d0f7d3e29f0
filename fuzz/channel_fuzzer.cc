// Any bytes as a message on the tunnel channel, against the demo engine that
// "access" loads from this program's folder, as the host loads it: every
// message gets exactly one answer, on the main thread, and the answer is a
// well-formed envelope (empty for a message that is not a call of the
// channel). Nothing may crash, leak or race while calls overlap.

#include <flutter/binary_messenger.h>
#include <flutter/encodable_value.h>
#include <flutter/method_call.h>
#include <flutter/method_channel.h>
#include <flutter/method_result_functions.h>
#include <flutter/standard_method_codec.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bridge/main_thread_queue.h"
#include "bridge/tunnel_state.h"
#include "bridge/vpn_channel.h"
#include "platform/native_window.h"

namespace {

// Far above any call's work; reaching it means an answer was lost.
constexpr std::chrono::seconds kAnswerLimit{20};

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "channel property broken: %s\n", what);
  std::abort();
}

bool IsChannelMethod(const std::string& name) {
  static const std::set<std::string> methods = {"access",
                                                "init",
                                                "install_driver",
                                                "tunnel_property",
                                                "tunnel_exit",
                                                "on",
                                                "off",
                                                "get_status",
                                                "set_hive",
                                                "set_token",
                                                "set_force_routing",
                                                "set_rules",
                                                "set_cidr_rules",
                                                "set_process_rules",
                                                "set_adapter_rules",
                                                "get_device_id",
                                                "get_tunnel_version",
                                                "detect_vm",
                                                "repair_network",
                                                "op_uninstall_driver",
                                                "is_auto_start_enabled",
                                                "set_auto_start"};
  return methods.count(name) != 0;
}

// What the channel's reply callback saw for one message.
struct Answers {
  std::atomic<int> count{0};
  std::atomic<bool> off_main_thread{false};
  std::atomic<bool> malformed{false};
  std::atomic<bool> empty{false};
};

const flutter::StandardMethodCodec& Codec() {
  return flutter::StandardMethodCodec::GetInstance();
}

// The engine's side of the messenger: it keeps the channel's handler and
// hands it each message.
class Messenger : public flutter::BinaryMessenger {
 public:
  void Send(const std::string&, const uint8_t*, size_t,
            flutter::BinaryReply) const override {}
  void SetMessageHandler(const std::string&,
                         flutter::BinaryMessageHandler handler) override {
    handler_ = std::move(handler);
  }
  void Deliver(const uint8_t* data, size_t size, flutter::BinaryReply reply) {
    handler_(data, size, std::move(reply));
  }

 private:
  flutter::BinaryMessageHandler handler_;
};

// Whether `reply` is an answer the interface can read: empty, or an
// envelope.
bool IsWellFormed(const uint8_t* reply, size_t size) {
  flutter::MethodResultFunctions<flutter::EncodableValue> ignored(
      nullptr, nullptr, nullptr);
  return Codec().DecodeAndProcessResponseEnvelope(reply, size, &ignored);
}

// The main thread of the host: a loop that runs the bridge's reply queue,
// and the tunnel channel's handler on the messenger.
class Host {
 public:
  Host() : main_thread_(std::this_thread::get_id()) {
    brenvo::MainThreadQueue::SetTargetWindow(
        static_cast<platform::NativeWindow*>(&loop_));
    flutter::MethodChannel<flutter::EncodableValue>(
        &messenger_, brenvo::kVpnChannelName, &Codec())
        .SetMethodCallHandler(brenvo::VpnChannel);
  }
  ~Host() { brenvo::MainThreadQueue::SetTargetWindow(nullptr); }
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // Sends one message and runs the loop until it is answered.
  std::shared_ptr<Answers> Send(const uint8_t* data, size_t size) {
    auto answers = std::make_shared<Answers>();
    ++sent_;
    messenger_.Deliver(
        data, size, [this, answers](const uint8_t* reply, size_t reply_size) {
          Record(*answers, reply, reply_size);
        });
    Require(
        loop_.RunUntil([&] { return answers->count.load() > 0; }, kAnswerLimit),
        "a message was never answered");
    // A second answer to an earlier message shows here as a surplus.
    Require(answered_.load() == sent_, "a message was answered twice");
    return answers;
  }

 private:
  void Record(Answers& answers, const uint8_t* reply, size_t size) {
    ++answered_;
    ++answers.count;
    if (std::this_thread::get_id() != main_thread_)
      answers.off_main_thread = true;
    answers.empty = size == 0;
    if (!IsWellFormed(reply, size)) answers.malformed = true;
  }

  platform::NativeMessageLoop loop_{[](unsigned message) {
    if (message == brenvo::kRunPendingTasksMessage) {
      brenvo::MainThreadQueue::RunPending();
    }
  }};
  Messenger messenger_;
  std::thread::id main_thread_;
  long sent_ = 0;
  std::atomic<long> answered_{0};
};

Host& TheHost() {
  static Host host;
  return host;
}

std::vector<uint8_t> EncodedCall(const std::string& method) {
  return *Codec().EncodeMethodCall(
      flutter::MethodCall<flutter::EncodableValue>(method, nullptr));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::vector<uint8_t> access = EncodedCall("access");
  const std::shared_ptr<Answers> loaded =
      TheHost().Send(access.data(), access.size());
  Require(!loaded->empty && !loaded->malformed, "the demo engine did not load");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::unique_ptr<flutter::MethodCall<flutter::EncodableValue>> call =
      Codec().DecodeMethodCall(data, size);
  const std::shared_ptr<Answers> answers = TheHost().Send(data, size);
  Require(answers->count.load() == 1, "a message was answered twice");
  Require(!answers->off_main_thread, "an answer came off the main thread");
  Require(!answers->malformed, "an answer is not a well-formed envelope");
  const bool handled = call != nullptr && IsChannelMethod(call->method_name());
  Require(answers->empty != handled,
          handled ? "a channel method was answered as not implemented"
                  : "a message outside the channel got a non-empty answer");
  // The settling time after "init" only delays the next "on"; waiting it out
  // on every input would stall the run without reaching new code.
  brenvo::TunnelState().init_settle_deadline = 0;
  return 0;
}
