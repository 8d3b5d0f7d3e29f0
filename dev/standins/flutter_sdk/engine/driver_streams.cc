#include "standins/flutter_sdk/engine/driver_streams.h"

#include <utility>

namespace standin_engine {

ScriptBuffer::ScriptBuffer(HANDLE file, std::function<void()> on_first_read)
    : file_(file), on_first_read_(std::move(on_first_read)) {}

ScriptBuffer::~ScriptBuffer() { CloseHandle(file_); }

ScriptBuffer::int_type ScriptBuffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (first_read_) {
    first_read_ = false;
    on_first_read_();
  }
  DWORD count = 0;
  if (!ReadFile(file_, buffer_, sizeof(buffer_), &count, nullptr) ||
      count == 0) {
    return traits_type::eof();
  }
  setg(buffer_, buffer_, buffer_ + count);
  return traits_type::to_int_type(*gptr());
}

TranscriptBuffer::TranscriptBuffer(
    HANDLE file, std::function<void(const std::string&)> on_line)
    : file_(file), on_line_(std::move(on_line)) {}

TranscriptBuffer::~TranscriptBuffer() {
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
}

TranscriptBuffer::int_type TranscriptBuffer::overflow(int_type c) {
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    Put(traits_type::to_char_type(c));
  }
  return traits_type::not_eof(c);
}

std::streamsize TranscriptBuffer::xsputn(const char* text,
                                         std::streamsize count) {
  for (std::streamsize i = 0; i < count; ++i) Put(text[i]);
  return count;
}

void TranscriptBuffer::Put(char c) {
  if (c != '\n') {
    line_.push_back(c);
    return;
  }
  std::string text = line_ + "\n";
  HANDLE out =
      file_ != INVALID_HANDLE_VALUE ? file_ : GetStdHandle(STD_ERROR_HANDLE);
  DWORD written = 0;
  if (out != nullptr && out != INVALID_HANDLE_VALUE) {
    WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written,
              nullptr);
  }
  on_line_(line_);
  line_.clear();
}

}  // namespace standin_engine
