#include "driver/interface_driver.h"

#include <flutter/encodable_value.h>
#include <flutter/method_call.h>
#include <flutter/standard_method_codec.h>

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "driver/call_log.h"
#include "driver/json_values.h"

namespace driver {
namespace {

using nlohmann::json;

constexpr char kDefaultChannel[] = "com.tarnwick.app/vpn";
constexpr std::chrono::milliseconds kDefaultAwait(30000);
// Longer waits are cut to this, so that no deadline overflows the clock.
constexpr int64_t kLongestWaitMs = 24 * 60 * 60 * 1000;

const std::initializer_list<const char*> kCommandKeys = {
    "call",  "raw",      "await", "sleep_ms", "window",
    "frame", "app_exit", "crash", "end"};

// As the script's first line, keeps the interface's first frame back until
// {"frame": "present"}.
bool HoldsFirstFrame(const std::string& text) {
  return json::parse(text, nullptr, /*allow_exceptions=*/false) ==
         json{{"frame", "hold"}};
}

// Whitespace at either end and the '\r' of Windows line ends do not count.
std::string Trim(const std::string& line) {
  const char* blanks = " \t\r\n";
  size_t first = line.find_first_not_of(blanks);
  if (first == std::string::npos) return std::string();
  return line.substr(first, line.find_last_not_of(blanks) - first + 1);
}

enum class Flow { kGoOn, kEnd };

// Carries out one command; every mistake in it is a line on standard error,
// after which the script goes on with the next command.
class Command {
 public:
  Command(Host* host, const std::shared_ptr<CallLog>& log, const json& body,
          int line)
      : host_(host), log_(log), body_(body), line_(line) {}

  Flow Execute() {
    std::vector<std::string> names;
    for (const char* name : kCommandKeys) {
      if (body_.contains(name)) names.push_back(name);
    }
    if (names.size() != 1) {
      Complain(
          "needs exactly one of call, raw, await, sleep_ms, window, frame, "
          "app_exit, crash, end");
      return Flow::kGoOn;
    }
    const std::string& name = names.front();
    if (name == "call") Call();
    if (name == "raw") Raw();
    if (name == "await") Await();
    if (name == "sleep_ms") Sleep();
    if (name == "window") Window();
    if (name == "frame") Frame();
    if (name == "app_exit") AppExit();
    if (name == "crash") Crash();
    if (name == "end") return End();
    return Flow::kGoOn;
  }

 private:
  void Call() {
    if (!OnlyKeys({"call", "args", "id", "channel"})) return;
    const json& method = body_["call"];
    if (!method.is_string()) return Complain("call needs a method name");
    std::string error;
    std::optional<flutter::EncodableValue> args =
        JsonToValue(body_.value("args", json()), &error);
    if (!args) return Complain("args: " + error);
    flutter::MethodCall<flutter::EncodableValue> call(
        method.get<std::string>(),
        std::make_unique<flutter::EncodableValue>(std::move(*args)));
    Send(method, std::move(*flutter::StandardMethodCodec::GetInstance()
                                .EncodeMethodCall(call)));
  }

  void Raw() {
    if (!OnlyKeys({"raw", "id", "channel"})) return;
    std::optional<std::vector<uint8_t>> bytes;
    if (body_["raw"].is_string()) {
      bytes = HexToBytes(body_["raw"].get<std::string>());
    }
    if (!bytes) return Complain("raw needs a hex string");
    Send(json(), std::move(*bytes));
  }

  void Send(const json& method, std::vector<uint8_t> message) {
    std::optional<json> id = Id();
    std::optional<std::string> channel = Channel();
    if (!id || !channel) return;
    // "sent" is written just before the hand-off, so that it comes before
    // an answer however soon the host gives it.
    CallLog::SendOutcome outcome = log_->Sent(*id, method);
    if (outcome == CallLog::SendOutcome::kIdUsed) {
      return Complain("id " + id->dump() + " was used before");
    }
    if (outcome == CallLog::SendOutcome::kFinished) return;
    host_->SendPlatformMessage(
        *channel, std::move(message),
        [log = log_, key = id->dump()](const uint8_t* data, size_t size) {
          log->Answered(key, data, size);
        });
  }

  // "all" means every call sent so far (so a call whose id is the string
  // "all" can only be awaited that way); an id never sent is reported and
  // not waited for, since no answer can come for it.
  void Await() {
    if (!OnlyKeys({"await", "timeout_ms"})) return;
    std::optional<int64_t> timeout =
        Integer("timeout_ms", kDefaultAwait.count());
    if (!timeout || *timeout < 0) {
      return Complain("timeout_ms needs a whole number of ms, 0 or more");
    }
    const json& target = body_["await"];
    if (target == "all") return log_->Await(log_->AllKeys(), Clamped(*timeout));
    std::vector<json> ids = target.is_array() ? target.get<std::vector<json>>()
                                              : std::vector<json>{target};
    std::vector<std::string> keys;
    for (const json& id : ids) {
      if (log_->Known(id.dump())) {
        keys.push_back(id.dump());
      } else {
        Complain("await: no call has the id " + id.dump());
      }
    }
    log_->Await(keys, Clamped(*timeout));
  }

  void Sleep() {
    if (!OnlyKeys({"sleep_ms"})) return;
    std::optional<int64_t> duration = Integer("sleep_ms", 0);
    if (!duration || *duration < 0) {
      return Complain("sleep_ms needs a whole number of ms, 0 or more");
    }
    log_->Sleep(Clamped(*duration));
  }

  void Window() {
    const json& kind = body_["window"];
    std::optional<int64_t> a = 0, b = 0, c = 0, d = 0;
    if (kind == "close") {
      if (!OnlyKeys({"window"})) return;
    } else if (kind == "post") {
      if (!OnlyKeys({"window", "msg", "wparam", "lparam"})) return;
      a = Integer("msg", std::nullopt);
      b = Integer("wparam", 0);
      c = Integer("lparam", 0);
    } else if (kind == "move") {
      if (!OnlyKeys({"window", "x", "y", "width", "height"})) return;
      a = Integer("x", std::nullopt);
      b = Integer("y", std::nullopt);
      c = Integer("width", std::nullopt);
      d = Integer("height", std::nullopt);
    } else {
      return Complain("window needs \"close\", \"post\" or \"move\"");
    }
    if (!a || !b || !c || !d) {
      return Complain("window " + kind.dump() + " needs 64-bit integers");
    }
    if (!host_->WindowCommand(kind.get<std::string>(), *a, *b, *c, *d)) {
      Complain("this host has no window");
    }
  }

  void Frame() {
    if (!OnlyKeys({"frame"})) return;
    const json& kind = body_["frame"];
    if (kind == "hold") {
      // Carried out as the first line was read.
      if (line_ != 1) Complain("frame \"hold\" works as the first line only");
    } else if (kind == "present") {
      if (!host_->PresentFrame()) Complain("this host draws no frames");
    } else {
      Complain("frame needs \"hold\" or \"present\"");
    }
  }

  void AppExit() {
    if (!OnlyKeys({"app_exit"})) return;
    const json& kind = body_["app_exit"];
    if (kind != "hold" && kind != "exit" && kind != "cancel" &&
        kind != "quit") {
      return Complain(
          "app_exit needs \"hold\", \"exit\", \"cancel\" or \"quit\"");
    }
    if (!host_->AppExitCommand(kind.get<std::string>())) {
      Complain("app_exit " + kind.dump() +
               ": this host has no window, or no exit request is open");
    }
  }

  void Crash() {
    if (!OnlyKeys({"crash"})) return;
    const json& kind = body_["crash"];
    if (kind != "access_violation" && kind != "terminate" && kind != "abort") {
      return Complain(
          "crash needs \"access_violation\", \"terminate\" or \"abort\"");
    }
    if (!host_->Crash(kind.get<std::string>())) {
      Complain("this host cannot crash");
    }
  }

  Flow End() {
    if (!OnlyKeys({"end"}) || body_["end"] != true) {
      Complain("end needs true");
      return Flow::kGoOn;
    }
    return Flow::kEnd;
  }

  // A key the command does not know is most likely a misspelt one whose
  // default would otherwise be used without a word.
  bool OnlyKeys(std::initializer_list<const char*> known) {
    for (const auto& item : body_.items()) {
      bool found = std::any_of(known.begin(), known.end(),
                               [&](const char* k) { return item.key() == k; });
      if (!found) {
        Complain("unknown key \"" + item.key() + "\"");
        return false;
      }
    }
    return true;
  }

  // The command's line number when absent.
  std::optional<json> Id() {
    if (!body_.contains("id")) return json(line_);
    const json& id = body_["id"];
    if (id.is_number() || id.is_string()) return id;
    Complain("id needs a number or a string");
    return std::nullopt;
  }

  std::optional<std::string> Channel() {
    if (!body_.contains("channel")) return std::string(kDefaultChannel);
    const json& channel = body_["channel"];
    if (channel.is_string()) return channel.get<std::string>();
    Complain("channel needs a string");
    return std::nullopt;
  }

  // `fallback` when absent; nothing when present but not a 64-bit integer.
  std::optional<int64_t> Integer(const char* key,
                                 std::optional<int64_t> fallback) {
    if (!body_.contains(key)) return fallback;
    const json& value = body_[key];
    if (value.is_number_integer() &&
        (!value.is_number_unsigned() ||
         value.get<uint64_t>() <=
             static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))) {
      return value.get<int64_t>();
    }
    return std::nullopt;
  }

  static std::chrono::milliseconds Clamped(int64_t ms) {
    return std::chrono::milliseconds(std::min(ms, kLongestWaitMs));
  }

  void Complain(const std::string& what) {
    log_->Complain("line " + std::to_string(line_) + ": " + what);
  }

  Host* host_;
  const std::shared_ptr<CallLog>& log_;
  const json& body_;
  int line_;
};

}  // namespace

InterfaceDriver::InterfaceDriver(Host* host, std::ostream* events)
    : host_(host), log_(std::make_shared<CallLog>(events)) {}

InterfaceDriver::~InterfaceDriver() { log_->Close(); }

void InterfaceDriver::Run(std::istream& commands,
                          std::chrono::milliseconds final_wait) {
  log_->Ready();
  bool first_frame_due = true;
  std::string line;
  for (int number = 1; !log_->stopping() && std::getline(commands, line);
       ++number) {
    std::string text = Trim(line);
    if (first_frame_due) {
      first_frame_due = false;
      if (!HoldsFirstFrame(text)) host_->PresentFrame();
    }
    if (text.empty() || text.front() == '#') continue;
    json body = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!body.is_object()) {
      log_->Complain("line " + std::to_string(number) +
                     ": not a JSON object: " + text);
      continue;
    }
    if (Command(host_, log_, body, number).Execute() == Flow::kEnd) break;
  }
  if (first_frame_due) host_->PresentFrame();  // not a line to read
  log_->AwaitAll(final_wait);
  log_->Done();
}

void InterfaceDriver::Finish() { log_->Finish(); }

void InterfaceDriver::ReportWindowVisible(bool visible) {
  log_->WindowVisible(visible);
}

void InterfaceDriver::ReportLink(const std::vector<std::string>& args) {
  log_->Link(args);
}

void InterfaceDriver::ReportExitRequest() { log_->ExitRequest(); }

}  // namespace driver
