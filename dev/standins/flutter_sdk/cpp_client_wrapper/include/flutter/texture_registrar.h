#ifndef BRENVO_STANDIN_WRAPPER_TEXTURE_REGISTRAR_H_
#define BRENVO_STANDIN_WRAPPER_TEXTURE_REGISTRAR_H_

#include <flutter_texture_registrar.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <variant>

namespace flutter {

// A texture whose pixels the application copies into a buffer on request.
class PixelBufferTexture {
 public:
  // Called with the size the engine wants; returns the pixels, or null.
  typedef std::function<const FlutterDesktopPixelBuffer*(size_t width,
                                                         size_t height)>
      CopyBufferCallback;

  explicit PixelBufferTexture(CopyBufferCallback copy_buffer_callback)
      : copy_buffer_callback_(std::move(copy_buffer_callback)) {}

  const FlutterDesktopPixelBuffer* CopyPixelBuffer(size_t width,
                                                   size_t height) const {
    return copy_buffer_callback_(width, height);
  }

 private:
  const CopyBufferCallback copy_buffer_callback_;
};

// A texture the application renders on the GPU and describes on request.
class GpuSurfaceTexture {
 public:
  typedef std::function<const FlutterDesktopGpuSurfaceDescriptor*(
      size_t width, size_t height)>
      ObtainDescriptorCallback;

  GpuSurfaceTexture(FlutterDesktopGpuSurfaceType surface_type,
                    ObtainDescriptorCallback obtain_descriptor_callback)
      : surface_type_(surface_type),
        obtain_descriptor_callback_(std::move(obtain_descriptor_callback)) {}

  FlutterDesktopGpuSurfaceType surface_type() const { return surface_type_; }

  const FlutterDesktopGpuSurfaceDescriptor* ObtainDescriptor(
      size_t width, size_t height) const {
    return obtain_descriptor_callback_(width, height);
  }

 private:
  const FlutterDesktopGpuSurfaceType surface_type_;
  const ObtainDescriptorCallback obtain_descriptor_callback_;
};

typedef std::variant<PixelBufferTexture, GpuSurfaceTexture> TextureVariant;

// Textures the engine draws from. The texture objects must outlive their
// registration.
class TextureRegistrar {
 public:
  virtual ~TextureRegistrar() = default;

  // The new texture's id, or -1 when it could not be registered.
  virtual int64_t RegisterTexture(TextureVariant* texture) = 0;

  // False for an unknown id.
  virtual bool MarkTextureFrameAvailable(int64_t texture_id) = 0;

  // Asynchronous: `callback`, when given, runs once the engine has let go of
  // the texture.
  virtual void UnregisterTexture(int64_t texture_id,
                                 std::function<void()> callback) = 0;

  // Deprecated: does not wait for the engine to let go.
  virtual bool UnregisterTexture(int64_t texture_id) = 0;
};

}  // namespace flutter

#endif  // BRENVO_STANDIN_WRAPPER_TEXTURE_REGISTRAR_H_
