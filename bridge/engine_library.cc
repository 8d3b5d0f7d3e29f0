#include "bridge/engine_library.h"

#include "platform/platform.h"

namespace brenvo {
namespace {

using Lookup = void* (*)(void*, const char*);

template <typename Fn>
void Resolve(Lookup find, void* module, const char* name,
             std::atomic<Fn>* field) {
  // A failed lookup is stored as null, which is how callers tell that an export is absent. The
  // release store pairs with the acquire load in Entry.
  field->store(reinterpret_cast<Fn>(find(module, name)),
               std::memory_order_release);
}

}  // namespace

EngineLibrary& Engine() {
  // Built on the first call, which the language makes thread-safe.
  static EngineLibrary library;
  return library;
}

bool EngineLoaded() {
  return Engine().module.load(std::memory_order_acquire) != nullptr;
}

void PublishEngineLibrary(void* module) {
  PublishEngineLibraryFrom(module, platform::FindSymbol);
}

void PublishEngineLibraryFrom(void* module, Lookup find) {
  EngineLibrary& e = Engine();
  // With the handle stored first, EngineLoaded can be true while later entries are still null, so
  // a caller has to test the entry it needs.
  e.module.store(module, std::memory_order_release);
  Resolve(find, module, "op_tunnel_init", &e.tunnel_init);
  Resolve(find, module, "op_install_driver", &e.install_driver);
  Resolve(find, module, "op_tunnel_property", &e.tunnel_property);
  Resolve(find, module, "op_tunnel_option", &e.tunnel_option);
  Resolve(find, module, "op_tunnel_and_proxy_loop", &e.tunnel_and_proxy_loop);
  Resolve(find, module, "op_tunnel_exit", &e.tunnel_exit);
  Resolve(find, module, "op_tunnel_on", &e.tunnel_on);
  Resolve(find, module, "op_tunnel_off", &e.tunnel_off);
  Resolve(find, module, "op_proxy_on", &e.proxy_on);
  Resolve(find, module, "op_proxy_off", &e.proxy_off);
  Resolve(find, module, "op_device_id", &e.device_id);
  Resolve(find, module, "op_version", &e.version);
  Resolve(find, module, "op_detect_vm", &e.detect_vm);
  Resolve(find, module, "op_repair_network", &e.repair_network);
  Resolve(find, module, "op_uninstall_driver", &e.uninstall_driver);
}

}  // namespace brenvo
