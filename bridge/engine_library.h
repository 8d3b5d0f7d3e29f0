#ifndef BRIDGE_ENGINE_LIBRARY_H_
#define BRIDGE_ENGINE_LIBRARY_H_

#include <atomic>
#include <cstdint>

namespace brenvo {

// Shapes of the engine's exports (C calling convention). Results the host
// ignores are declared void.
extern "C" {
using TunnelInitFn = void (*)(const char* app, const char* device_name,
                              const char* device_brand,
                              const char* device_model, const char* os_version,
                              const char* data_path);
using IntFn = int32_t (*)();
using TextQueryFn = const char* (*)(const char* input);
using TextFn = const char* (*)();
using TunnelOptionFn = void (*)(const char* name, const char* value);
using VoidFn = void (*)();
using DetectVmFn = int32_t (*)(const char* fields);
}

// The process-wide record of the engine library. The loader writes each field
// once and nothing clears it; readers on any thread see null or the final
// value, so every field is an atomic published with release/acquire.
struct EngineLibrary {
  std::atomic<void*> module{nullptr};
  std::atomic<TunnelInitFn> tunnel_init{nullptr};
  std::atomic<IntFn> install_driver{nullptr};
  std::atomic<TextQueryFn> tunnel_property{nullptr};
  std::atomic<TunnelOptionFn> tunnel_option{nullptr};
  std::atomic<VoidFn> tunnel_and_proxy_loop{nullptr};
  std::atomic<VoidFn> tunnel_exit{nullptr};
  std::atomic<IntFn> tunnel_on{nullptr};
  std::atomic<VoidFn> tunnel_off{nullptr};
  std::atomic<VoidFn> proxy_on{nullptr};
  std::atomic<VoidFn> proxy_off{nullptr};
  std::atomic<TextFn> device_id{nullptr};
  std::atomic<TextFn> version{nullptr};
  std::atomic<DetectVmFn> detect_vm{nullptr};
  std::atomic<VoidFn> repair_network{nullptr};
  std::atomic<IntFn> uninstall_driver{nullptr};
};

EngineLibrary& Engine();

// Reads an entry point; null when the library is not loaded or lacks it.
template <typename Fn>
Fn Entry(const std::atomic<Fn>& field) {
  return field.load(std::memory_order_acquire);
}

bool EngineLoaded();

// Fills the record from a loaded module: the handle first, then each export
// in the order of the engine's export table (null when absent).
void PublishEngineLibrary(void* module);
// The same with another lookup (tests publish a fake library through it).
void PublishEngineLibraryFrom(void* module, void* (*find)(void*, const char*));

}  // namespace brenvo

#endif  // BRIDGE_ENGINE_LIBRARY_H_
