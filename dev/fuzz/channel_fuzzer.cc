// Any bytes as a burst of overlapping messages on the tunnel channel, against
// the demo engine that "access" loads from this program's folder, as the host
// loads it. An input is split into messages (libFuzzer's random-length
// strings: a backslash followed by another byte ends one, two backslashes
// are one), and every message is sent before any answer is awaited, so the
// calls' workers overlap.
//
// Each input starts from a fresh bridge state (the engine stays loaded), and
// every worker it started has ended before it is judged and before the next
// input runs: a finding reproduces from its saved input alone, and the leak
// check never sees what a worker still holds.
//
// Every message gets exactly one reply, on the main thread, a well-formed
// envelope, empty exactly when the message is not a call of the channel; and
// the handler answers every call exactly once (counted below the channel's
// once-only gate, which would hide a second answer).

#include <flutter/encodable_value.h>
#include <flutter/method_call.h>
#include <flutter/method_channel.h>
#include <flutter/method_result.h>
#include <flutter/method_result_functions.h>
#include <flutter/standard_method_codec.h>
#include <fuzzer/FuzzedDataProvider.h>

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

#include "bridge/engine_init.h"
#include "bridge/main_thread_queue.h"
#include "bridge/option_cache.h"
#include "bridge/tunnel_state.h"
#include "bridge/vpn_channel.h"
#include "bridge/worker.h"
#include "testing/bridge_state_reset.h"
#include "testing/fake_messenger.h"
#include "testing/main_loop.h"
#include "testing/recording_method_result.h"

namespace {

// Far above any call's work; reaching it means an answer was lost or a
// worker hangs.
constexpr std::chrono::seconds kAnswerLimit{20};
constexpr size_t kMostMessages = 16;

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

// What happened to one message: the replies the channel sent for it, and
// the answers the handler gave before the channel's gate.
struct Message {
  // Null: not a method call.
  std::unique_ptr<flutter::MethodCall<flutter::EncodableValue>> call;
  std::atomic<int> replies{0};
  std::atomic<int> answers{0};
  std::atomic<bool> off_main_thread{false};
  std::atomic<bool> malformed{false};
  std::atomic<bool> empty{false};
};

std::thread::id main_thread;

void NoteThread(Message& message) {
  if (std::this_thread::get_id() != main_thread) {
    message.off_main_thread = true;
  }
}

// Counts each answer of the handler, then hands it to the channel's result.
std::unique_ptr<flutter::MethodResult<flutter::EncodableValue>> CountingResult(
    std::unique_ptr<flutter::MethodResult<flutter::EncodableValue>>
        channel_result,
    std::shared_ptr<Message> message) {
  std::shared_ptr<flutter::MethodResult<flutter::EncodableValue>> to_channel(
      std::move(channel_result));
  return std::make_unique<brenvo_test::RecordingMethodResult>(
      [to_channel, message](const brenvo_test::RecordedAnswer& answer) {
        ++message->answers;
        NoteThread(*message);
        brenvo_test::AnswerAgain(answer, *to_channel);
      });
}

const flutter::StandardMethodCodec& Codec() {
  return flutter::StandardMethodCodec::GetInstance();
}

// Whether `reply` is an answer the interface can read: empty, or an
// envelope.
bool IsWellFormed(const uint8_t* reply, size_t size) {
  flutter::MethodResultFunctions<flutter::EncodableValue> ignored(
      nullptr, nullptr, nullptr);
  return Codec().DecodeAndProcessResponseEnvelope(reply, size, &ignored);
}

// The main thread of the host: a loop that runs the bridge's reply queue,
// and the tunnel channel on the messenger. The channel's handler counts the
// answers of the message being delivered.
class Host {
 public:
  Host() {
    main_thread = std::this_thread::get_id();
    brenvo::MainThreadQueue::SetTargetWindow(loop_.window());
    flutter::MethodChannel<flutter::EncodableValue>(
        &messenger_, brenvo::kVpnChannelName, &Codec())
        .SetMethodCallHandler(
            [this](
                const flutter::MethodCall<flutter::EncodableValue>& call,
                std::unique_ptr<flutter::MethodResult<flutter::EncodableValue>>
                    result) {
              brenvo::VpnChannel(
                  call, CountingResult(std::move(result), delivering_));
            });
  }
  ~Host() { brenvo::MainThreadQueue::SetTargetWindow(nullptr); }
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // Sends one message through the channel and returns at once.
  std::shared_ptr<Message> Send(const std::string& bytes) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    auto message = std::make_shared<Message>();
    message->call = Codec().DecodeMethodCall(data, bytes.size());
    delivering_ = message;
    messenger_.Deliver(brenvo::kVpnChannelName, data, bytes.size(),
                       [message](const uint8_t* reply, size_t reply_size) {
                         ++message->replies;
                         NoteThread(*message);
                         message->empty = reply_size == 0;
                         if (!IsWellFormed(reply, reply_size))
                           message->malformed = true;
                       });
    delivering_ = nullptr;
    return message;
  }

  // Runs the loop until every message has a reply and every worker has
  // ended, then delivers what the workers left queued: a second answer has
  // shown by then.
  void Settle(const std::vector<std::shared_ptr<Message>>& messages) {
    Require(loop_.RunUntil(
                [&] {
                  for (const auto& message : messages) {
                    if (message->replies.load() == 0) return false;
                  }
                  return true;
                },
                kAnswerLimit),
            "a message was never answered");
    const auto limit = std::chrono::steady_clock::now() + kAnswerLimit;
    while (brenvo::RunningWorkers() > 0) {
      Require(std::chrono::steady_clock::now() < limit, "a worker hangs");
      std::this_thread::yield();
    }
    brenvo::MainThreadQueue::RunPending();
  }

 private:
  brenvo_test::MainLoop loop_;
  brenvo_test::FakeMessenger messenger_;
  std::shared_ptr<Message> delivering_;
};

Host& TheHost() {
  static Host host;
  return host;
}

void Judge(const Message& message) {
  Require(message.replies.load() == 1, "a message was replied to twice");
  Require(!message.off_main_thread, "an answer came off the main thread");
  Require(!message.malformed, "an answer is not a well-formed envelope");
  const bool handled =
      message.call != nullptr && IsChannelMethod(message.call->method_name());
  Require(message.empty != handled,
          handled ? "a channel method was answered as not implemented"
                  : "a message outside the channel got a non-empty answer");
  Require(message.answers.load() == (message.call != nullptr ? 1 : 0),
          "a call was answered more than once");
}

// Each input starts where a fresh process stands once the engine is loaded.
void FreshState() {
  brenvo::ResetTunnelStateForTesting();
  brenvo::OptionCache::ResetForTesting();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // "init" arms a settling wait for the next "on"; the fuzzer would only
  // stall on it.
  brenvo::SetInitSettleTimeForTesting(std::chrono::nanoseconds(0));
  const std::vector<uint8_t> access = *Codec().EncodeMethodCall(
      flutter::MethodCall<flutter::EncodableValue>("access", nullptr));
  const std::shared_ptr<Message> loaded =
      TheHost().Send(std::string(access.begin(), access.end()));
  TheHost().Settle({loaded});
  Require(!loaded->empty && !loaded->malformed, "the demo engine did not load");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FreshState();
  FuzzedDataProvider input(data, size);
  std::vector<std::shared_ptr<Message>> messages;
  while (input.remaining_bytes() > 0 && messages.size() < kMostMessages) {
    messages.push_back(TheHost().Send(input.ConsumeRandomLengthString()));
  }
  TheHost().Settle(messages);
  for (const auto& message : messages) Judge(*message);
  return 0;
}
