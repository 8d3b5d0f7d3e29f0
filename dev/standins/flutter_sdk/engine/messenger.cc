// The messenger's channels: callbacks, delivery of the driver's messages on
// the main thread, answers, and messages the host sends towards the
// interface.

#include <iostream>
#include <utility>

#include "driver/json_values.h"
#include "standins/flutter_sdk/engine/engine_log.h"
#include "standins/flutter_sdk/engine/internal.h"

namespace standin_engine {
namespace {

// A response handle is a number, never an address: a stale or repeated
// handle is then recognised instead of read.
const FlutterDesktopMessageResponseHandle* ToHandle(uint64_t number) {
  return reinterpret_cast<const FlutterDesktopMessageResponseHandle*>(
      static_cast<uintptr_t>(number));
}

uint64_t FromHandle(const FlutterDesktopMessageResponseHandle* handle) {
  return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle));
}

}  // namespace

void DeliverMessage(FlutterDesktopEngineRef engine, const std::string& channel,
                    std::vector<uint8_t> message, driver::ReplyBytes reply) {
  auto found = engine->channels.find(channel);
  if (found == engine->channels.end()) {
    reply(nullptr, 0);  // nobody listens: an empty answer at once
    return;
  }
  uint64_t number;
  {
    std::lock_guard<std::recursive_mutex> lock(engine->messenger->mutex);
    number = engine->next_handle++;
    engine->pending[number] = {channel, std::move(reply), 0};
  }
  FlutterDesktopMessage delivered{};
  delivered.struct_size = sizeof(delivered);
  delivered.channel = channel.c_str();
  delivered.message = message.data();
  delivered.message_size = message.size();
  delivered.response_handle = ToHandle(number);
  // Copied: the callback may replace itself.
  FlutterDesktopEngine::Channel target = found->second;
  target.callback(engine->messenger, &delivered, target.user_data);
}

}  // namespace standin_engine

using standin_engine::Event;
using standin_engine::LogEvent;

void FlutterDesktopMessengerSetCallback(FlutterDesktopMessengerRef messenger,
                                        const char* channel,
                                        FlutterDesktopMessageCallback callback,
                                        void* user_data) {
  if (messenger == nullptr || channel == nullptr) return;
  FlutterDesktopEngineRef engine;
  {
    std::lock_guard<std::recursive_mutex> lock(messenger->mutex);
    engine = messenger->engine;
  }
  if (engine == nullptr) return;
  if (callback != nullptr) {
    engine->channels[channel] = {callback, user_data};
  } else {
    engine->channels.erase(channel);
  }
  nlohmann::ordered_json event = Event("channel");
  event["name"] = channel;
  event["handler"] = callback != nullptr;
  LogEvent(event);
}

void FlutterDesktopMessengerSendResponse(
    FlutterDesktopMessengerRef messenger,
    const FlutterDesktopMessageResponseHandle* handle, const uint8_t* data,
    size_t data_length) {
  if (messenger == nullptr) return;
  driver::ReplyBytes reply;
  std::string channel;
  int answers = 0;
  bool off_main_thread = false;
  {
    std::lock_guard<std::recursive_mutex> lock(messenger->mutex);
    FlutterDesktopEngineRef engine = messenger->engine;
    if (engine == nullptr) {
      LogEvent("response_dropped");  // the engine is gone
      return;
    }
    auto found = engine->pending.find(standin_engine::FromHandle(handle));
    if (found == engine->pending.end()) return;
    answers = ++found->second.answers;
    reply = found->second.reply;
    channel = found->second.channel;
    off_main_thread = GetCurrentThreadId() != engine->main_thread.load();
  }
  if (off_main_thread) {
    // The host answers on the main thread only; say so where it does not.
    std::cerr << "flutter_windows: an answer on " << channel
              << " was sent off the main thread" << std::endl;
    nlohmann::ordered_json event = Event("response_off_main_thread");
    event["channel"] = channel;
    LogEvent(event);
  }
  if (answers > 1) {
    nlohmann::ordered_json event = Event("response_repeated");
    event["channel"] = channel;
    LogEvent(event);
  }
  if (data_length == 0) data = nullptr;
  reply(data, data_length);  // a repeat shows as "duplicate" in the transcript
}

// The interface's side answers nothing the host sends, as in a Flutter
// application without a handler for the channel: the message is recorded in
// the engine log ("message"), the driver sees a second start's link, and the
// reply, when one is asked for, is empty. It comes on the platform thread from
// the message loop, or at shutdown if the engine goes first.
bool FlutterDesktopMessengerSendWithReply(FlutterDesktopMessengerRef messenger,
                                          const char* channel,
                                          const uint8_t* message,
                                          const size_t message_size,
                                          const FlutterDesktopBinaryReply reply,
                                          void* user_data) {
  if (messenger == nullptr || channel == nullptr) return false;
  FlutterDesktopEngineRef engine;
  bool on_platform_thread;
  {
    std::lock_guard<std::recursive_mutex> lock(messenger->mutex);
    engine = messenger->engine;
    if (engine == nullptr) return false;
    on_platform_thread = GetCurrentThreadId() == engine->main_thread.load();
    if (reply != nullptr) {
      auto answer = [reply, user_data] { reply(nullptr, 0, user_data); };
      if (!engine->tasks->Post([answer](HWND) { answer(); }, answer)) {
        return false;
      }
    }
  }
  nlohmann::ordered_json event = Event("message");
  event["channel"] = channel;
  event["data"] =
      driver::BytesToHex(message, message != nullptr ? message_size : 0);
  event["reply"] = reply != nullptr;
  LogEvent(event);
  // What the interface makes of it happens on the platform thread, where
  // the engine cannot go meanwhile.
  if (on_platform_thread) {
    standin_engine::ReceiveOnInterfaceSide(
        engine, channel, message, message != nullptr ? message_size : 0);
  }
  return true;
}

bool FlutterDesktopMessengerSend(FlutterDesktopMessengerRef messenger,
                                 const char* channel, const uint8_t* message,
                                 const size_t message_size) {
  return FlutterDesktopMessengerSendWithReply(messenger, channel, message,
                                              message_size, nullptr, nullptr);
}
