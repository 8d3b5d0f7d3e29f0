// The interface driver: JSON commands in, JSON events out, against a host
// that answers by method name on the driver's thread or a main thread of
// its own.
#include "driver/interface_driver.h"

#include <flutter/encodable_value.h>
#include <flutter/method_call.h>
#include <flutter/standard_method_codec.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "testing/captured_standard_error.h"

namespace {

using brenvo_test::CapturedStandardError;
using flutter::EncodableMap;
using flutter::EncodableValue;
using nlohmann::json;

// Answers by method name, like a channel handler would:
//   echo -> success with the arguments     fail -> error "E", null message,
//   missing -> not implemented                     the arguments as details
//   twice -> two successes   never -> no answer    garbage -> bad bytes
//   finish -> calls on_finish (the host shutting down)
// Undecodable messages are not implemented. With `threaded`, every message
// is handled on a thread of the host's own, as on a real main thread.
class FakeHost : public driver::Host {
 public:
  explicit FakeHost(bool threaded) : threaded_(threaded) {
    if (threaded_) main_thread_ = std::thread([this] { Loop(); });
  }
  ~FakeHost() override {
    if (!threaded_) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    wake_.notify_all();
    main_thread_.join();
  }

  void SendPlatformMessage(const std::string& channel,
                           std::vector<uint8_t> message,
                           driver::ReplyBytes reply) override {
    std::function<void()> task = [this, message, reply] {
      Handle(message, reply);
    };
    {
      std::lock_guard<std::mutex> lock(mutex_);
      received_.emplace_back(channel, message);
      if (threaded_) tasks_.push_back(task);
    }
    if (threaded_) {
      wake_.notify_all();
    } else {
      task();
    }
  }

  bool WindowCommand(const std::string& kind, int64_t a, int64_t b, int64_t c,
                     int64_t d) override {
    std::lock_guard<std::mutex> lock(mutex_);
    windows_.push_back(kind + " " + std::to_string(a) + " " +
                       std::to_string(b) + " " + std::to_string(c) + " " +
                       std::to_string(d));
    return true;
  }

  std::vector<std::pair<std::string, std::vector<uint8_t>>> received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }
  std::vector<std::string> windows() {
    std::lock_guard<std::mutex> lock(mutex_);
    return windows_;
  }

  std::function<void()> on_finish;

 private:
  void Handle(const std::vector<uint8_t>& message,
              const driver::ReplyBytes& reply) {
    const auto& codec = flutter::StandardMethodCodec::GetInstance();
    std::unique_ptr<flutter::MethodCall<EncodableValue>> call =
        codec.DecodeMethodCall(message.data(), message.size());
    std::string method = call ? call->method_name() : "";
    std::vector<uint8_t> answer;
    if (method == "echo" || method == "twice") {
      answer = *codec.EncodeSuccessEnvelope(call->arguments());
    } else if (method == "fail") {
      // An empty message travels as null.
      answer = *codec.EncodeErrorEnvelope("E", "", call->arguments());
    } else if (method == "garbage") {
      answer = {0x07};
    } else if (method == "never") {
      return;
    } else if (method == "finish") {
      return on_finish();
    }
    reply(answer.data(), answer.size());
    if (method == "twice") reply(answer.data(), answer.size());
  }

  void Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
      wake_.wait(lock, [this] { return quit_ || !tasks_.empty(); });
      if (tasks_.empty()) return;
      std::function<void()> task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      task();
      lock.lock();
    }
  }

  const bool threaded_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool quit_ = false;
  std::thread main_thread_;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> received_;
  std::vector<std::string> windows_;
};

struct Transcript {
  std::vector<json> events;  // without "ms", checked on the way
  std::string errors;

  // The first event named `name` for `id`; null when there is none.
  json Find(const std::string& name, const json& id = json()) const {
    for (const json& event : events) {
      if (event["event"] == name && (id.is_null() || event["id"] == id)) {
        return event;
      }
    }
    return json();
  }
  size_t Count(const std::string& name) const {
    size_t count = 0;
    for (const json& event : events) count += event["event"] == name;
    return count;
  }
};

class DriverTest : public testing::TestWithParam<bool> {
 protected:
  DriverTest() : host_(GetParam()) {}

  Transcript Run(
      const std::string& script,
      std::chrono::milliseconds final_wait = std::chrono::seconds(10)) {
    std::ostringstream out;
    Transcript transcript;
    {
      CapturedStandardError errors;
      driver::InterfaceDriver driver(&host_, &out);
      host_.on_finish = [&driver] { driver.Finish(); };
      std::istringstream in(script);
      driver.Run(in, final_wait);
      transcript.errors = errors.text();
    }
    std::istringstream lines(out.str());
    std::string line;
    int64_t last_ms = 0;
    while (std::getline(lines, line)) {
      json event = json::parse(line);
      EXPECT_TRUE(event["ms"].is_number_integer()) << line;
      EXPECT_GE(event["ms"].get<int64_t>(), last_ms) << line;
      last_ms = event["ms"].get<int64_t>();
      event.erase("ms");
      transcript.events.push_back(event);
    }
    return transcript;
  }

  FakeHost host_;
};

TEST_P(DriverTest, WritesEachKindOfAnswer) {
  Transcript t =
      Run("# a comment, then a blank line\n"
          "\n"
          R"({"call":"echo","args":{"n":{"$int64":5},"d":1.0}})"
          "\n"
          R"(  {"call":"fail","args":[1],"id":"f"}  )"
          "\r\n"
          R"({"call":"missing","id":7.5})"
          "\n"
          R"({"call":"garbage","channel":"other"})"
          "\n"
          R"({"await":"all"})"
          "\n");
  EXPECT_EQ(t.events.front(), json::parse(R"({"event":"ready"})"));
  EXPECT_EQ(t.Find("sent", 3),
            json::parse(R"({"event":"sent","id":3,"method":"echo"})"));
  EXPECT_EQ(t.Find("answer", 3), json::parse(R"({"event":"answer","id":3,
      "method":"echo","success":{"d":1.0,"n":{"$int64":5}}})"));
  EXPECT_EQ(t.Find("answer", "f"), json::parse(R"({"event":"answer","id":"f",
      "method":"fail","error":{"code":"E","message":null,"details":[1]}})"));
  EXPECT_EQ(t.Find("answer", 7.5), json::parse(R"({"event":"answer","id":7.5,
      "method":"missing","not_implemented":true})"));
  json garbage = t.Find("answer", 6);
  EXPECT_EQ(garbage["error"]["code"], "malformed_answer");
  EXPECT_EQ(garbage["error"]["details"], json::parse(R"({"$bytes":"07"})"));
  EXPECT_EQ(t.events.back(),
            json::parse(R"({"event":"done","unanswered":[]})"));
  EXPECT_EQ(t.events.size(), 1u + 4 * 2 + 1);
  EXPECT_EQ(t.errors, "");

  auto received = host_.received();
  ASSERT_EQ(received.size(), 4u);
  EXPECT_EQ(received[0].first, "com.tarnwick.app/vpn");
  EXPECT_EQ(received[3].first, "other");
  // The arguments went out with their codec types.
  auto call = flutter::StandardMethodCodec::GetInstance().DecodeMethodCall(
      received[0].second.data(), received[0].second.size());
  ASSERT_TRUE(call);
  EXPECT_EQ(*call->arguments(),
            EncodableValue(
                EncodableMap{{EncodableValue("n"), EncodableValue(int64_t{5})},
                             {EncodableValue("d"), EncodableValue(1.0)}}));
}

TEST_P(DriverTest, SendsRawBytesAsTheyAre) {
  Transcript t = Run(R"({"raw":"0102ff","id":"r","channel":"c"})"
                     "\n"
                     R"({"raw":"","id":"empty"})");
  EXPECT_EQ(t.Find("sent", "r"),
            json::parse(R"({"event":"sent","id":"r","method":null})"));
  EXPECT_EQ(t.Find("answer", "r")["not_implemented"], true);
  auto received = host_.received();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].first, "c");
  EXPECT_EQ(received[0].second, (std::vector<uint8_t>{0x01, 0x02, 0xff}));
  EXPECT_TRUE(received[1].second.empty());
}

TEST_P(DriverTest, ReportsDuplicatesTimeoutsAndUnansweredCalls) {
  Transcript t = Run(R"({"call":"twice","id":"t"})"
                     "\n"
                     R"({"call":"never","id":"n"})"
                     "\n"
                     R"({"await":["t","n"],"timeout_ms":20})"
                     "\n"
                     R"({"call":"echo","id":"after"})",
                     std::chrono::milliseconds(20));
  EXPECT_EQ(t.Find("answer", "t")["success"], nullptr);
  EXPECT_EQ(t.Find("duplicate", "t"),
            json::parse(R"({"event":"duplicate","id":"t"})"));
  EXPECT_EQ(t.Find("timeout"),
            json::parse(R"({"event":"timeout","ids":["n"]})"));
  // The script goes on after a time-out.
  EXPECT_FALSE(t.Find("answer", "after").is_null());
  EXPECT_EQ(t.events.back(),
            json::parse(R"({"event":"done","unanswered":["n"]})"));
  EXPECT_EQ(t.Count("done"), 1u);
}

TEST_P(DriverTest, ReportsBadCommandsAndGoesOn) {
  Transcript t =
      Run("not json\n"  // 1
          "[1]\n"       // 2
          R"({"cal":"echo"})"
          "\n"  // 3
          R"({"call":"echo","arg":1})"
          "\n"  // 4
          R"({"call":"echo","args":{"$int64":"x"}})"
          "\n"  // 5
          R"({"call":"echo","id":1})"
          "\n"  // 6
          R"({"call":"echo","id":"1"})"
          "\n"  // 7
          R"({"call":"echo","id":"1"})"
          "\n"  // 8
          R"({"call":"echo","id":true})"
          "\n"  // 9
          R"({"raw":"abc"})"
          "\n"  // 10
          R"({"await":[1,"nobody"],"timeout_ms":-1})"
          "\n"  // 11
          R"({"await":[1,"nobody"]})"
          "\n"  // 12
          R"({"sleep_ms":"1"})"
          "\n"  // 13
          R"({"window":"post"})"
          "\n"  // 14
          R"({"end":false})"
          "\n"  // 15
          R"({"call":"echo","id":"last"})"
          "\n");  // 16
  // 1 and "1" are two calls; the second "1" is refused.
  EXPECT_FALSE(t.Find("answer", 1).is_null());
  EXPECT_FALSE(t.Find("answer", "1").is_null());
  EXPECT_FALSE(t.Find("answer", "last").is_null());
  EXPECT_EQ(host_.received().size(), 3u);
  EXPECT_EQ(t.Count("timeout"), 0u);
  for (int line : {1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, 14, 15}) {
    EXPECT_NE(t.errors.find("line " + std::to_string(line) + ":"),
              std::string::npos)
        << line << "\n"
        << t.errors;
  }
  for (int line : {6, 7, 16}) {
    EXPECT_EQ(t.errors.find("line " + std::to_string(line) + ":"),
              std::string::npos)
        << line;
  }
}

TEST_P(DriverTest, EndStopsReading) {
  Transcript t = Run(R"({"call":"echo"})"
                     "\n"
                     R"({"end":true})"
                     "\n"
                     R"({"call":"echo"})"
                     "\n");
  EXPECT_EQ(host_.received().size(), 1u);
  EXPECT_EQ(t.events.back(),
            json::parse(R"({"event":"done","unanswered":[]})"));
}

TEST_P(DriverTest, FinishEndsTheRunEarly) {
  // The host shuts down while the driver waits; nothing after is carried out
  // and "done" is written once.
  Transcript t = Run(R"({"call":"finish","id":"f"})"
                     "\n"
                     R"({"await":"all","timeout_ms":60000})"
                     "\n"
                     R"({"call":"echo"})"
                     "\n",
                     std::chrono::seconds(60));
  EXPECT_EQ(host_.received().size(), 1u);
  EXPECT_EQ(t.Count("done"), 1u);
  EXPECT_EQ(t.Count("timeout"), 0u);
}

TEST_P(DriverTest, WindowCommandsAndReports) {
  std::ostringstream out;
  CapturedStandardError errors;
  driver::InterfaceDriver driver(&host_, &out);
  std::istringstream in(
      R"({"window":"close"})"
      "\n"
      R"({"window":"post","msg":16,"lparam":-1})"
      "\n"
      R"({"window":"move","x":-5,"y":0,"width":800,"height":600})"
      "\n");
  driver.Run(in, std::chrono::milliseconds(0));
  driver.ReportWindowVisible(false);
  driver.ReportLink({"brenvo://x", "--flag"});
  EXPECT_EQ(host_.windows(),
            (std::vector<std::string>{"close 0 0 0 0", "post 16 0 -1 0",
                                      "move -5 0 800 600"}));
  std::string text = out.str();
  EXPECT_NE(text.find(R"({"event":"window","visible":false,"ms":)"),
            std::string::npos);
  EXPECT_NE(text.find(R"({"event":"link","args":["brenvo://x","--flag"],)"),
            std::string::npos);
  EXPECT_EQ(errors.text(), "");
}

TEST(DriverNoWindowTest, SaysSoOnStandardError) {
  struct NoWindowHost : driver::Host {
    void SendPlatformMessage(const std::string&, std::vector<uint8_t>,
                             driver::ReplyBytes) override {}
  } host;
  std::ostringstream out;
  CapturedStandardError errors;
  driver::InterfaceDriver driver(&host, &out);
  std::istringstream in(R"({"window":"close"})"
                        "\n"
                        R"({"crash":"abort"})"
                        "\n"
                        R"({"crash":"segfault"})"
                        "\n");
  driver.Run(in, std::chrono::milliseconds(0));
  EXPECT_NE(errors.text().find("line 1: this host has no window"),
            std::string::npos);
  // A host that cannot crash says so; an unknown kind never reaches one.
  EXPECT_NE(errors.text().find("line 2: this host cannot crash"),
            std::string::npos);
  EXPECT_NE(errors.text().find("line 3: crash needs"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(SameThreadAndMainThread, DriverTest, testing::Bool());

}  // namespace
