// The driver's reading of the host's answers: whole reply envelopes only.
#include "driver/answer_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace {

struct EnvelopeCase {
  const char* label;
  std::vector<uint8_t> bytes;
  bool read;  // false: rejected as no envelope
};

// Reply envelopes as the standard codec writes them (0: success and a value;
// 1: code, message, details and perhaps a stack trace), and the malformed
// forms a broken engine or wrapper could hand back.
TEST(AnswerReaderTest, ReadsWholeEnvelopesOnly) {
  const uint8_t s = 7;  // a string follows: its size, then its bytes
  const EnvelopeCase cases[] = {
      {"success with a value", {0, 3, 5, 0, 0, 0}, true},
      {"success, a byte after the value", {0, 3, 5, 0, 0, 0, 0}, false},
      {"success, a second value", {0, 0, s, 1, 'x'}, false},
      {"success, value cut short", {0, 3, 5, 0}, false},
      {"error", {1, s, 1, 'c', s, 1, 'm', 0}, true},
      {"error with a stack trace", {1, s, 1, 'c', 0, 0, s, 1, 't'}, true},
      {"error, a byte after the trace", {1, s, 1, 'c', 0, 0, 0, 9}, false},
      {"error, a number as trace", {1, s, 1, 'c', 0, 0, 3, 1, 0, 0, 0}, false},
      {"error without details", {1, s, 1, 'c', s, 1, 'm'}, false},
      {"error, a number as code", {1, 3, 1, 0, 0, 0, 0, 0}, false},
      {"unknown envelope kind", {2, 0}, false},
  };
  for (const EnvelopeCase& c : cases) {
    SCOPED_TRACE(c.label);
    const std::optional<driver::Answer> answer =
        driver::ReadAnswer(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(answer.has_value(), c.read);
  }
  const auto error =
      driver::ReadAnswer(cases[5].bytes.data(), cases[5].bytes.size());
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->code, "c");
  EXPECT_FALSE(error->message.has_value());  // null, not empty
  EXPECT_EQ(driver::ReadAnswer(nullptr, 0)->kind,
            driver::Answer::Kind::kNotImplemented);
}

}  // namespace
