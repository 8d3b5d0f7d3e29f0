#ifndef STANDINS_APP_OP_RECORD_LINE_H_
#define STANDINS_APP_OP_RECORD_LINE_H_

#include <initializer_list>
#include <string>
#include <string_view>

// The text of the demo engine's call record.
namespace app_op {

// One record line, newline included:
//   {"call":"<name>","args":["<arg>",...]}
// A null argument is written as JSON null. Text is taken as UTF-8: valid
// sequences pass through unchanged; each byte that is not part of a valid
// sequence is written as \udcXX (XX its value), the lone-surrogate escape that
// Python's "surrogateescape" reads back into the original byte. Unlike
// \u00XX it cannot be confused with a valid U+0080..U+00FF character.
std::string CallLine(std::string_view name,
                     std::initializer_list<const char*> args);

// The record's stand-in for a secret value: "fnv1a64:" and 16 lowercase hex
// digits of the FNV-1a 64-bit hash of its bytes, so tests can tell which
// value was sent without the value itself reaching the file.
std::string SecretDigest(std::string_view secret);

}  // namespace app_op

#endif  // STANDINS_APP_OP_RECORD_LINE_H_
