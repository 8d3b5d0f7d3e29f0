#ifndef BRENVO_STANDIN_WRAPPER_TEXTURE_REGISTRAR_IMPL_H_
#define BRENVO_STANDIN_WRAPPER_TEXTURE_REGISTRAR_IMPL_H_

// The engine's C texture registrar as a TextureRegistrar. Private to the
// wrapper. Defined here rather than in core_implementations.cc, so that the
// wrapper's core links without an engine.

#include <flutter_texture_registrar.h>

#include <functional>
#include <memory>
#include <utility>
#include <variant>

#include "include/flutter/texture_registrar.h"

namespace flutter {

class TextureRegistrarImpl : public TextureRegistrar {
 public:
  explicit TextureRegistrarImpl(
      FlutterDesktopTextureRegistrarRef texture_registrar_ref)
      : texture_registrar_ref_(texture_registrar_ref) {}
  virtual ~TextureRegistrarImpl() = default;

  TextureRegistrarImpl(TextureRegistrarImpl const&) = delete;
  TextureRegistrarImpl& operator=(TextureRegistrarImpl const&) = delete;

  int64_t RegisterTexture(TextureVariant* texture) override {
    FlutterDesktopTextureInfo info = {};
    if (auto* pixels = std::get_if<PixelBufferTexture>(texture)) {
      info.type = kFlutterDesktopPixelBufferTexture;
      info.pixel_buffer_config.callback = &CopyPixelBuffer;
      info.pixel_buffer_config.user_data = pixels;
    } else if (auto* surface = std::get_if<GpuSurfaceTexture>(texture)) {
      info.type = kFlutterDesktopGpuSurfaceTexture;
      info.gpu_surface_config.struct_size =
          sizeof(FlutterDesktopGpuSurfaceTextureConfig);
      info.gpu_surface_config.type = surface->surface_type();
      info.gpu_surface_config.callback = &ObtainDescriptor;
      info.gpu_surface_config.user_data = surface;
    } else {
      return -1;
    }
    return FlutterDesktopTextureRegistrarRegisterExternalTexture(
        texture_registrar_ref_, &info);
  }

  bool MarkTextureFrameAvailable(int64_t texture_id) override {
    return FlutterDesktopTextureRegistrarMarkExternalTextureFrameAvailable(
        texture_registrar_ref_, texture_id);
  }

  void UnregisterTexture(int64_t texture_id,
                         std::function<void()> callback) override {
    if (!callback) {
      FlutterDesktopTextureRegistrarUnregisterExternalTexture(
          texture_registrar_ref_, texture_id, nullptr, nullptr);
      return;
    }
    // Owned by the engine until it has let go of the texture.
    auto pending = std::make_unique<std::function<void()>>(std::move(callback));
    FlutterDesktopTextureRegistrarUnregisterExternalTexture(
        texture_registrar_ref_, texture_id, &RunUnregistered,
        pending.release());
  }

  bool UnregisterTexture(int64_t texture_id) override {
    UnregisterTexture(texture_id, nullptr);
    return true;
  }

 private:
  static const FlutterDesktopPixelBuffer* CopyPixelBuffer(size_t width,
                                                          size_t height,
                                                          void* user_data) {
    return static_cast<PixelBufferTexture*>(user_data)->CopyPixelBuffer(width,
                                                                        height);
  }

  static const FlutterDesktopGpuSurfaceDescriptor* ObtainDescriptor(
      size_t width, size_t height, void* user_data) {
    return static_cast<GpuSurfaceTexture*>(user_data)->ObtainDescriptor(width,
                                                                        height);
  }

  static void RunUnregistered(void* user_data) {
    std::unique_ptr<std::function<void()>> callback(
        static_cast<std::function<void()>*>(user_data));
    (*callback)();
  }

  FlutterDesktopTextureRegistrarRef texture_registrar_ref_;
};

}  // namespace flutter

#endif  // BRENVO_STANDIN_WRAPPER_TEXTURE_REGISTRAR_IMPL_H_
