#ifndef TESTING_CAPTURED_STANDARD_ERROR_H_
#define TESTING_CAPTURED_STANDARD_ERROR_H_

#include <iostream>
#include <sstream>
#include <string>

namespace brenvo_test {

// Captures what is written to std::cerr while it lives.
class CapturedStandardError {
 public:
  CapturedStandardError() : saved_(std::cerr.rdbuf(text_.rdbuf())) {}
  ~CapturedStandardError() { std::cerr.rdbuf(saved_); }
  CapturedStandardError(const CapturedStandardError&) = delete;
  CapturedStandardError& operator=(const CapturedStandardError&) = delete;

  std::string text() const { return text_.str(); }

 private:
  std::ostringstream text_;
  std::streambuf* saved_;
};

}  // namespace brenvo_test

#endif  // TESTING_CAPTURED_STANDARD_ERROR_H_
