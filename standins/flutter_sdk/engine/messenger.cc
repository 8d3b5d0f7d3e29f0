// The messenger: channel callbacks, delivery of the driver's messages on the
// main thread, answers, and the messenger's lifetime.

#include <iostream>
#include <utility>

#include "standins/flutter_windows/engine_log.h"
#include "standins/flutter_windows/internal.h"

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
    std::lock_guard<std::mutex> lock(engine->messenger->mutex);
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

void ShutDownEngine(FlutterDesktopEngineRef engine) {
  FlutterDesktopMessengerRef messenger = engine->messenger;
  std::map<uint64_t, FlutterDesktopEngine::Pending> dropped;
  {
    std::lock_guard<std::mutex> lock(messenger->mutex);
    messenger->engine = nullptr;
    dropped.swap(engine->pending);
  }
  dropped.clear();  // outside the lock: a reply may be anything
  FlutterDesktopMessengerRelease(messenger);
  delete engine;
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
    std::lock_guard<std::mutex> lock(messenger->mutex);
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

bool FlutterDesktopMessengerSendResponse(
    FlutterDesktopMessengerRef messenger,
    const FlutterDesktopMessageResponseHandle* handle, const uint8_t* data,
    size_t data_length) {
  if (messenger == nullptr) return false;
  driver::ReplyBytes reply;
  std::string channel;
  int answers = 0;
  bool off_main_thread = false;
  {
    std::lock_guard<std::mutex> lock(messenger->mutex);
    FlutterDesktopEngineRef engine = messenger->engine;
    if (engine == nullptr) {
      LogEvent("response_dropped");  // the engine is gone
      return false;
    }
    auto found = engine->pending.find(standin_engine::FromHandle(handle));
    if (found == engine->pending.end()) return false;
    answers = ++found->second.answers;
    reply = found->second.reply;
    channel = found->second.channel;
    off_main_thread = GetCurrentThreadId() != engine->main_thread.load();
  }
  if (off_main_thread) {
    // The host is specified to answer on the main thread only.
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
  return true;
}

FlutterDesktopMessengerRef FlutterDesktopMessengerAddRef(
    FlutterDesktopMessengerRef messenger) {
  if (messenger != nullptr) messenger->references.fetch_add(1);
  return messenger;
}

void FlutterDesktopMessengerRelease(FlutterDesktopMessengerRef messenger) {
  if (messenger != nullptr && messenger->references.fetch_sub(1) == 1) {
    delete messenger;
  }
}

bool FlutterDesktopMessengerIsAvailable(FlutterDesktopMessengerRef messenger) {
  if (messenger == nullptr) return false;
  std::lock_guard<std::mutex> lock(messenger->mutex);
  return messenger->engine != nullptr;
}
