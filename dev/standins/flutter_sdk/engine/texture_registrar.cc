// The texture registrar: textures are registered, marked and unregistered
// from any thread. Nothing draws them; a frame marked available is only
// checked against the textures known.

#include "standins/flutter_sdk/engine/internal.h"

namespace {

bool IsComplete(const FlutterDesktopTextureInfo& info) {
  switch (info.type) {
    case kFlutterDesktopPixelBufferTexture:
      return info.pixel_buffer_config.callback != nullptr;
    case kFlutterDesktopGpuSurfaceTexture:
      return info.gpu_surface_config.callback != nullptr;
  }
  return false;
}

}  // namespace

// -1 for a texture the engine could never draw.
int64_t FlutterDesktopTextureRegistrarRegisterExternalTexture(
    FlutterDesktopTextureRegistrarRef texture_registrar,
    const FlutterDesktopTextureInfo* info) {
  if (texture_registrar == nullptr || info == nullptr || !IsComplete(*info)) {
    return -1;
  }
  std::lock_guard<std::mutex> lock(texture_registrar->mutex);
  int64_t id = texture_registrar->next_id++;
  texture_registrar->textures[id] = *info;
  return id;
}

// The callback runs once the texture is gone, here and now; also for an id
// that was never known, so that whoever waits for it is released.
void FlutterDesktopTextureRegistrarUnregisterExternalTexture(
    FlutterDesktopTextureRegistrarRef texture_registrar, int64_t texture_id,
    void (*callback)(void* user_data), void* user_data) {
  if (texture_registrar != nullptr) {
    std::lock_guard<std::mutex> lock(texture_registrar->mutex);
    texture_registrar->textures.erase(texture_id);
  }
  if (callback != nullptr) callback(user_data);
}

bool FlutterDesktopTextureRegistrarMarkExternalTextureFrameAvailable(
    FlutterDesktopTextureRegistrarRef texture_registrar, int64_t texture_id) {
  if (texture_registrar == nullptr) return false;
  std::lock_guard<std::mutex> lock(texture_registrar->mutex);
  return texture_registrar->textures.count(texture_id) != 0;
}
