#ifndef BRENVO_STANDIN_WRAPPER_BYTE_BUFFER_STREAMS_H_
#define BRENVO_STANDIN_WRAPPER_BYTE_BUFFER_STREAMS_H_

// The byte streams the standard codecs read and write messages through.
// Private to the wrapper.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "include/flutter/byte_streams.h"

namespace flutter {

// Reads a message held in memory, never outside it. Beyond the public
// stream it keeps what the standard serializer needs to refuse a malformed
// message cheaply: whether a read failed, how many bytes are left under the
// current limit, and how deeply lists and maps nest.
class ByteBufferStreamReader : public ByteStreamReader {
 public:
  // Lists and maps nested deeper than this make the message malformed, so
  // that no message can exhaust the stack of the thread that decodes it.
  static constexpr int kMaxNestingDepth = 256;

  ByteBufferStreamReader(const uint8_t* bytes, size_t size)
      : bytes_(bytes), limit_(bytes == nullptr ? 0 : size) {
    if (bytes == nullptr && size != 0) failed_ = true;
  }

  uint8_t ReadByte() override {
    if (!Take(1)) return 0;
    return bytes_[location_ - 1];
  }

  void ReadBytes(uint8_t* buffer, size_t length) override {
    if (length == 0) return;
    if (!Take(length)) {
      std::memset(buffer, 0, length);
      return;
    }
    std::memcpy(buffer, bytes_ + location_ - length, length);
  }

  void ReadAlignment(uint8_t alignment) override {
    if (alignment == 0) return;
    const size_t remainder = location_ % alignment;
    if (remainder != 0) Take(alignment - remainder);
  }

  // The next `length` bytes in place, or null (and the reader failed) when
  // they are not there: lets a value be built from the message in one copy.
  const uint8_t* TakeBytes(size_t length) {
    if (!Take(length)) return nullptr;
    return bytes_ + location_ - length;
  }

  // A read past the limit failed; every later read fails too.
  bool failed() const { return failed_; }
  void Fail() { failed_ = true; }

  // Bytes left before the current limit.
  size_t remaining() const { return failed_ ? 0 : limit_ - location_; }
  bool at_end() const { return !failed_ && location_ == limit_; }

  // Keeps the last `bytes` of what is left out of reach until the scope
  // ends. A list of n values reads each element with one byte kept back for
  // every element still to come, so a claimed count is checked against the
  // bytes really left, and the counts claimed by all the lists being read at
  // once never add up to more than the message's size.
  class LimitScope {
   public:
    LimitScope(ByteBufferStreamReader* reader, size_t bytes)
        : reader_(reader), saved_(reader->limit_) {
      reader->limit_ -= bytes;
    }
    ~LimitScope() { reader_->limit_ = saved_; }
    LimitScope(const LimitScope&) = delete;
    LimitScope& operator=(const LimitScope&) = delete;

   private:
    ByteBufferStreamReader* reader_;
    size_t saved_;
  };

  // One level of list or map nesting; entering too deep fails the reader.
  class NestingScope {
   public:
    explicit NestingScope(ByteBufferStreamReader* reader) : reader_(reader) {
      if (++reader->depth_ > kMaxNestingDepth) reader->Fail();
    }
    ~NestingScope() { --reader_->depth_; }
    NestingScope(const NestingScope&) = delete;
    NestingScope& operator=(const NestingScope&) = delete;

   private:
    ByteBufferStreamReader* reader_;
  };

 private:
  bool Take(size_t length) {
    if (failed_ || length > limit_ - location_) {
      failed_ = true;
      return false;
    }
    location_ += length;
    return true;
  }

  const uint8_t* bytes_;
  size_t limit_;
  size_t location_ = 0;
  int depth_ = 0;
  bool failed_ = false;
};

// Appends a message to a byte vector that holds the whole message so far
// (alignment is counted from its first byte).
class ByteBufferStreamWriter : public ByteStreamWriter {
 public:
  explicit ByteBufferStreamWriter(std::vector<uint8_t>* buffer)
      : bytes_(buffer) {}

  void WriteByte(uint8_t byte) override { bytes_->push_back(byte); }

  void WriteBytes(const uint8_t* bytes, size_t length) override {
    if (length == 0) return;
    bytes_->insert(bytes_->end(), bytes, bytes + length);
  }

  void WriteAlignment(uint8_t alignment) override {
    if (alignment == 0) return;
    const size_t remainder = bytes_->size() % alignment;
    if (remainder != 0) bytes_->insert(bytes_->end(), alignment - remainder, 0);
  }

 private:
  std::vector<uint8_t>* bytes_;
};

}  // namespace flutter

#endif  // BRENVO_STANDIN_WRAPPER_BYTE_BUFFER_STREAMS_H_
