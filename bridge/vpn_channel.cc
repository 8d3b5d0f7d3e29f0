/*
 * Routes each call on the tunnel channel to a handler chosen by its method name. VpnChannel turns
 * the call's arguments into a map and its result into a reply that can be copied, then looks the
 * name up in a fixed table. A name outside the table is tried as an option method, and only after
 * that is the call answered as not implemented. Some rows first test an engine entry point on the
 * calling thread, and most then pass the slow part to a detached worker that owns copies of
 * everything it needs.
 */
#include "bridge/vpn_channel.h"

#include <string>
#include <unordered_map>
#include <utility>

#include "autostart/auto_start.h"
#include "bridge/arguments.h"
#include "bridge/engine_init.h"
#include "bridge/engine_library.h"
#include "bridge/engine_loader.h"
#include "bridge/engine_queries.h"
#include "bridge/tunnel_options.h"
#include "bridge/tunnel_state.h"
#include "bridge/tunnel_switch.h"
#include "bridge/worker.h"

namespace brenvo {
namespace {

using flutter::EncodableMap;
using Row = void (*)(EncodableMap& arguments, const EngineReply& reply);

// Tests a row's entry point on the main thread; answers at once when absent.
template <typename Fn>
bool Resolved(const std::atomic<Fn>& field, const EngineReply& reply,
              const char* message) {
  if (Entry(field) != nullptr) return true;
  // The call is answered here, so a caller that gets false must return without replying again.
  reply->Error("symbol_not_found", message);
  return false;
}

// The closure holds its own copy of the reply, because the row can return before the worker runs.
template <void (*Work)(const EngineReply&)>
void Plain(EncodableMap&, const EngineReply& reply) {
  StartCallWorker(reply, [reply] { Work(reply); });
}

// Field is a pointer to member, so one template serves entry points of different function types. A
// missing entry point is answered without starting a thread.
template <typename Fn, std::atomic<Fn> EngineLibrary::*Field,
          void (*Work)(const EngineReply&)>
void Checked(EncodableMap& arguments, const EngineReply& reply,
             const char* message) {
  if (Resolved(Engine().*Field, reply, message)) Plain<Work>(arguments, reply);
}

void Access(EncodableMap& a, const EngineReply& r) {
  Plain<LoadEngineLibrary>(a, r);
}
void Init(EncodableMap& a, const EngineReply& r) { InitMethod(a, r); }
// Passed on directly: TunnelOnMethod makes its checks on this thread and starts the worker itself.
void On(EncodableMap& a, const EngineReply& r) { TunnelOnMethod(a, r); }
void Off(EncodableMap& a, const EngineReply& r) { Plain<TunnelOffWork>(a, r); }
void Exit(EncodableMap& a, const EngineReply& r) {
  Plain<TunnelExitWork>(a, r);
}

void InstallDriver(EncodableMap& a, const EngineReply& r) {
  Checked<IntFn, &EngineLibrary::install_driver, InstallDriverWork>(
      a, r, "Failed to lookup InstallDriver");
}
void DeviceId(EncodableMap& a, const EngineReply& r) {
  Checked<TextFn, &EngineLibrary::device_id, DeviceIdWork>(
      a, r, "Failed to lookup GetDeviceID");
}
void TunnelVersion(EncodableMap& a, const EngineReply& r) {
  Checked<TextFn, &EngineLibrary::version, TunnelVersionWork>(
      a, r, "Failed to lookup TunnelVersion");
}
void RepairNetwork(EncodableMap& a, const EngineReply& r) {
  Checked<VoidFn, &EngineLibrary::repair_network, RepairNetworkWork>(
      a, r, "Failed to lookup RepairNetwork");
}
void UninstallDriver(EncodableMap& a, const EngineReply& r) {
  Checked<IntFn, &EngineLibrary::uninstall_driver, UninstallDriverWork>(
      a, r, "Failed to lookup UninstallDriver");
}

// The payload string is read only once the entry point is known.
void TunnelProperty(EncodableMap& a, const EngineReply& r) {
  if (!Resolved(Engine().tunnel_property, r,
                "Failed to lookup TunnelProperty")) {
    return;
  }
  // The key is copied into the closure now, since `a` belongs to VpnChannel's frame and is gone
  // once the handler returns.
  StartCallWorker(r, [r, key = GetStringArgument(a, "key")] {
    TunnelPropertyWork(r, key);
  });
}
void DetectVm(EncodableMap& a, const EngineReply& r) {
  if (!Resolved(Engine().detect_vm, r, "Failed to lookup DetectVM")) return;
  StartCallWorker(r, [r, fields = GetStringArgument(a, "fields")] {
    DetectVmWork(r, fields);
  });
}

// Answers on the calling thread from the switch state; with no worker involved, this call cannot
// end in "thread_start_failed".
void GetStatus(EncodableMap&, const EngineReply& r) {
  r->Success(flutter::EncodableValue(LoadSwitchState().SaysOn()));
}

// Takes the whole map instead of copying it. A row may empty `a`, because VpnChannel does not read
// the arguments again after the row has run.
void SetCidrRules(EncodableMap& a, const EngineReply& r) {
  StartCallWorker(
      r, [r, arguments = std::move(a)] { SetCidrRulesWork(arguments, r); });
}

void IsAutoStartEnabled(EncodableMap& a, const EngineReply& r) {
  StartCallWorker(r, [r, name = Utf8ToUtf16(GetStringArgument(a, "taskName"))] {
    // The callback borrows `r` from the worker's closure, so it is valid only while that closure
    // runs; a callback kept for later would need its own copy.
    IsAutoStartEnabledWork(name, [&r](bool enabled) {
      ReplySuccess(r, flutter::EncodableValue(enabled));
    });
  });
}
void SetAutoStart(EncodableMap& a, const EngineReply& r) {
  StartCallWorker(r, [r, arguments = std::move(a)] {
    SetAutoStartWork(arguments, [&r](const AutoStartOutcome& outcome) {
      // An empty code is what marks success, so a failure without a code would be answered as
      // success.
      if (outcome.code.empty()) {
        ReplySuccess(r);
      } else {
        ReplyError(r, outcome.code, outcome.message);
      }
    });
  });
}

// Built on the first call and shared from then on. Names must match exactly, and a name added here
// hides an option method of the same name, because VpnChannel looks here first.
const std::unordered_map<std::string, Row>& MethodTable() {
  static const std::unordered_map<std::string, Row> table = {
      {"access", Access},
      {"init", Init},
      {"install_driver", InstallDriver},
      {"tunnel_property", TunnelProperty},
      {"tunnel_exit", Exit},
      {"on", On},
      {"off", Off},
      {"get_status", GetStatus},
      {"set_cidr_rules", SetCidrRules},
      {"get_device_id", DeviceId},
      {"get_tunnel_version", TunnelVersion},
      {"detect_vm", DetectVm},
      {"repair_network", RepairNetwork},
      {"op_uninstall_driver", UninstallDriver},
      {"is_auto_start_enabled", IsAutoStartEnabled},
      {"set_auto_start", SetAutoStart}};
  return table;
}

// "set_hive", "set_token" and the single-option methods share one worker.
bool DispatchOptions(const std::string& method, EncodableMap& arguments,
                     const EngineReply& reply) {
  const std::vector<OptionKey>* keys = OptionKeysOf(method);
  if (keys == nullptr) return false;
  // Only the pointer `keys` is captured, so the list it points to must outlive the worker.
  StartCallWorker(reply, [reply, keys, copy = std::move(arguments)] {
    SetOptionsWork(*keys, copy, reply);
  });
  // True even if no worker could be started: StartCallWorker has then answered with its error, and
  // false would make VpnChannel answer a second time.
  return true;
}

}  // namespace

void VpnChannel(
    const flutter::MethodCall<flutter::EncodableValue>& call,
    std::unique_ptr<flutter::MethodResult<flutter::EncodableValue>> result) {
  EncodableMap arguments = BuildArgumentMap(call.arguments());
  // The worker closures need a reply they can copy: a std::function cannot hold a closure that
  // owns a unique_ptr.
  const EngineReply reply = MakeEngineReply(std::move(result));
  const auto& table = MethodTable();
  auto row = table.find(call.method_name());
  if (row != table.end()) {
    row->second(arguments, reply);
  } else if (!DispatchOptions(call.method_name(), arguments, reply)) {
    reply->NotImplemented();
  }
}

}  // namespace brenvo
