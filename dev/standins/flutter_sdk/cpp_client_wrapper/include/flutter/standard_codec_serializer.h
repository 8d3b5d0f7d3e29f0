#ifndef BRENVO_STANDIN_WRAPPER_STANDARD_CODEC_SERIALIZER_H_
#define BRENVO_STANDIN_WRAPPER_STANDARD_CODEC_SERIALIZER_H_

#include <cstddef>
#include <cstdint>

#include "byte_streams.h"
#include "encodable_value.h"

namespace flutter {

// Reads and writes single values of the standard codec. An application with
// values of its own subclasses it, handles its own type bytes (128 and up)
// in ReadValueOfType and its CustomEncodableValue in WriteValue, and hands
// everything else to these.
class StandardCodecSerializer {
 public:
  virtual ~StandardCodecSerializer();

  StandardCodecSerializer(StandardCodecSerializer const&) = delete;
  StandardCodecSerializer& operator=(StandardCodecSerializer const&) = delete;

  static const StandardCodecSerializer& GetInstance();

  // One value, type byte first.
  EncodableValue ReadValue(ByteStreamReader* stream) const;

  virtual void WriteValue(const EncodableValue& value,
                          ByteStreamWriter* stream) const;

 protected:
  StandardCodecSerializer();

  // The value after its type byte.
  virtual EncodableValue ReadValueOfType(uint8_t type,
                                         ByteStreamReader* stream) const;

  // The size of a string, list or map: one byte below 254, else 254 and 16
  // bits, or 255 and 32 bits.
  size_t ReadSize(ByteStreamReader* stream) const;
  void WriteSize(size_t size, ByteStreamWriter* stream) const;
};

}  // namespace flutter

#endif  // BRENVO_STANDIN_WRAPPER_STANDARD_CODEC_SERIALIZER_H_
