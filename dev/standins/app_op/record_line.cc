#include "standins/app_op/record_line.h"

#include <cstddef>
#include <cstdint>

namespace app_op {
namespace {

const char kHex[] = "0123456789abcdef";

void AppendEscape(std::string* out, const char* prefix, unsigned char byte) {
  *out += prefix;
  *out += kHex[byte >> 4];
  *out += kHex[byte & 0xF];
}

// Length of the valid UTF-8 sequence that starts `text`, or 0 when its first
// byte does not start one (overlong forms, surrogates and values above
// U+10FFFF count as invalid).
size_t ValidSequenceLength(std::string_view text) {
  const auto byte = [&](size_t i) {
    return static_cast<unsigned char>(text[i]);
  };
  const unsigned char lead = byte(0);
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

void AppendAscii(std::string* out, unsigned char c) {
  switch (c) {
    case '"':
      *out += "\\\"";
      return;
    case '\\':
      *out += "\\\\";
      return;
    case '\b':
      *out += "\\b";
      return;
    case '\f':
      *out += "\\f";
      return;
    case '\n':
      *out += "\\n";
      return;
    case '\r':
      *out += "\\r";
      return;
    case '\t':
      *out += "\\t";
      return;
    default:
      if (c < 0x20) {
        AppendEscape(out, "\\u00", c);
      } else {
        *out += static_cast<char>(c);
      }
  }
}

void AppendJsonString(std::string* out, std::string_view text) {
  *out += '"';
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      AppendAscii(out, c);
      ++i;
      continue;
    }
    const size_t length = ValidSequenceLength(text.substr(i));
    if (length == 0) {
      AppendEscape(out, "\\udc", c);
      ++i;
      continue;
    }
    out->append(text.substr(i, length));
    i += length;
  }
  *out += '"';
}

}  // namespace

std::string CallLine(std::string_view name,
                     std::initializer_list<const char*> args) {
  std::string line = "{\"call\":";
  AppendJsonString(&line, name);
  line += ",\"args\":[";
  bool first = true;
  for (const char* arg : args) {
    if (!first) line += ',';
    first = false;
    if (arg == nullptr) {
      line += "null";
    } else {
      AppendJsonString(&line, arg);
    }
  }
  line += "]}\n";
  return line;
}

std::string SecretDigest(std::string_view secret) {
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (char c : secret) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  std::string digest = "fnv1a64:";
  for (int shift = 60; shift >= 0; shift -= 4) {
    digest += kHex[(hash >> shift) & 0xF];
  }
  return digest;
}

}  // namespace app_op
