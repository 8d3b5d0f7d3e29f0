#include "bridge/engine_init.h"

#include <array>
#include <atomic>
#include <string>

#include "autostart/auto_start.h"
#include "bridge/arguments.h"
#include "bridge/engine_library.h"
#include "bridge/sync_point.h"
#include "bridge/tunnel_state.h"
#include "bridge/worker.h"

namespace brenvo {
namespace {

std::atomic<int64_t> init_settle_nanoseconds{5'000'000'000};

using InitStrings = std::array<std::string, 6>;

void InitWork(const EngineReply& reply, const InitStrings& s) {
  EngineLibrary& engine = Engine();
  if (const TunnelInitFn init = Entry(engine.tunnel_init)) {
    BRENVO_SYNC_POINT("switch.call_init", sync::kEngine);
    init(s[0].c_str(), s[1].c_str(), s[2].c_str(), s[3].c_str(), s[4].c_str(),
         s[5].c_str());
  }
  BRENVO_SYNC_POINT("switch.call_loop", sync::kEngine);
  Entry(engine.tunnel_and_proxy_loop)();
  BRENVO_SYNC_POINT("switch.loop_returned", sync::kInit | sync::kEngine);
  // The claim is this worker's: one store ends it.
  TunnelStateRecord& state = TunnelState();
  state.init = kInitDone;
  state.init_settle_deadline =
      MonotonicNanoseconds() + init_settle_nanoseconds.load();
  ReplySuccess(reply);
}

void ReplyAlreadyInit(const EngineReply& reply) {
  reply->Error("already_init",
               "Initialization has already been completed. Please ensure "
               "that the operation is not repeated.");
}

}  // namespace

void InitMethod(const flutter::EncodableMap& arguments,
                const EngineReply& reply) {
  // The refresh runs whatever the outcome below, and reports nothing.
  StartDetached([arguments] { InitAutoStartRefreshWork(arguments); });

  // One claim, taken in one step: an "init" still on its worker counts as
  // done, so the engine is handed its details and its loop once.
  std::atomic<int32_t>& claim = TunnelState().init;
  int32_t seen = claim.load();
  if (seen != kInitNone) {
    ReplyAlreadyInit(reply);
    return;
  }
  if (Entry(Engine().tunnel_and_proxy_loop) == nullptr) {
    reply->Error("symbol_not_found", "Failed to lookup init symbols");
    return;
  }
  BRENVO_SYNC_POINT("init.claim", sync::kInit);
  if (!claim.compare_exchange_strong(seen, kInitRunning)) {
    ReplyAlreadyInit(reply);
    return;
  }
  InitStrings strings = {GetStringArgument(arguments, "app"),
                         GetStringArgument(arguments, "device_name"),
                         GetStringArgument(arguments, "device_brand"),
                         GetStringArgument(arguments, "device_model"),
                         GetStringArgument(arguments, "device_os_version"),
                         GetStringArgument(arguments, "data_path")};
  if (!StartCallWorker(reply, [reply, texts = std::move(strings)] {
        InitWork(reply, texts);
      })) {
    claim = kInitNone;  // still this call's claim: nothing ran
  }
}

#if defined(BRENVO_TEST_HOOKS)
void SetInitSettleTimeForTesting(std::chrono::nanoseconds settle) {
  init_settle_nanoseconds = settle.count();
}
#endif

}  // namespace brenvo
