#ifndef STANDINS_FLUTTER_SDK_ENGINE_DRIVER_STREAMS_H_
#define STANDINS_FLUTTER_SDK_ENGINE_DRIVER_STREAMS_H_

#include <windows.h>

#include <functional>
#include <streambuf>
#include <string>

namespace standin_engine {

// The interface driver's command input: reads a file handle as the driver
// asks for more (so a script that grows is read as it grows) and reports the
// driver's first read, which comes right after its "ready" event.
class ScriptBuffer : public std::streambuf {
 public:
  ScriptBuffer(HANDLE file, std::function<void()> on_first_read);
  ~ScriptBuffer() override;
  ScriptBuffer(const ScriptBuffer&) = delete;
  ScriptBuffer& operator=(const ScriptBuffer&) = delete;

 protected:
  int_type underflow() override;

 private:
  HANDLE file_;
  std::function<void()> on_first_read_;
  bool first_read_ = true;
  char buffer_[4096];
};

// The driver's event output: each whole line goes at once to the transcript
// file (or, for INVALID_HANDLE_VALUE, to the process's standard error
// handle, written directly so that "\n" stays "\n") and to `on_line`.
class TranscriptBuffer : public std::streambuf {
 public:
  TranscriptBuffer(HANDLE file,
                   std::function<void(const std::string&)> on_line);
  ~TranscriptBuffer() override;
  TranscriptBuffer(const TranscriptBuffer&) = delete;
  TranscriptBuffer& operator=(const TranscriptBuffer&) = delete;

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;

 private:
  void Put(char c);

  HANDLE file_;
  std::function<void(const std::string&)> on_line_;
  std::string line_;
};

}  // namespace standin_engine

#endif  // STANDINS_FLUTTER_SDK_ENGINE_DRIVER_STREAMS_H_
