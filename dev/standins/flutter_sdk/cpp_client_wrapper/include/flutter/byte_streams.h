#ifndef BRENVO_STANDIN_WRAPPER_BYTE_STREAMS_H_
#define BRENVO_STANDIN_WRAPPER_BYTE_STREAMS_H_

#include <cstddef>
#include <cstdint>

namespace flutter {

// Where a codec's serializer reads a message from. Numbers are read in host
// order, which is the wire's little-endian order on every Windows target.
class ByteStreamReader {
 public:
  ByteStreamReader() = default;
  virtual ~ByteStreamReader() = default;

  virtual uint8_t ReadByte() = 0;
  virtual void ReadBytes(uint8_t* buffer, size_t length) = 0;
  // Skips to the next multiple of `alignment`, counted from the start of the
  // message.
  virtual void ReadAlignment(uint8_t alignment) = 0;

  int32_t ReadInt32() {
    int32_t value = 0;
    ReadBytes(reinterpret_cast<uint8_t*>(&value), sizeof(value));
    return value;
  }
  int64_t ReadInt64() {
    int64_t value = 0;
    ReadBytes(reinterpret_cast<uint8_t*>(&value), sizeof(value));
    return value;
  }
  double ReadDouble() {
    double value = 0;
    ReadBytes(reinterpret_cast<uint8_t*>(&value), sizeof(value));
    return value;
  }
};

// Where a codec's serializer writes a message to.
class ByteStreamWriter {
 public:
  ByteStreamWriter() = default;
  virtual ~ByteStreamWriter() = default;

  virtual void WriteByte(uint8_t byte) = 0;
  virtual void WriteBytes(const uint8_t* bytes, size_t length) = 0;
  // Zero bytes up to the next multiple of `alignment`, counted from the
  // start of the message.
  virtual void WriteAlignment(uint8_t alignment) = 0;

  void WriteInt32(int32_t value) {
    WriteBytes(reinterpret_cast<const uint8_t*>(&value), sizeof(value));
  }
  void WriteInt64(int64_t value) {
    WriteBytes(reinterpret_cast<const uint8_t*>(&value), sizeof(value));
  }
  void WriteDouble(double value) {
    WriteBytes(reinterpret_cast<const uint8_t*>(&value), sizeof(value));
  }
};

}  // namespace flutter

#endif  // BRENVO_STANDIN_WRAPPER_BYTE_STREAMS_H_
