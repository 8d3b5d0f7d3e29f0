// Checks the demo engine library (built natively) that the host's tests rely
// on: its call record, the token digest and its test switches. The library's
// path comes from BRENVO_DEMO_ENGINE; the variant built without
// op_install_driver from BRENVO_DEMO_ENGINE_NO_INSTALL.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

#ifndef BRENVO_DEMO_ENGINE_PATH
#define BRENVO_DEMO_ENGINE_PATH ""
#endif
#ifndef BRENVO_DEMO_ENGINE_NO_INSTALL_PATH
#define BRENVO_DEMO_ENGINE_NO_INSTALL_PATH ""
#endif

// The environment may name another build of the library; by default the
// test takes the ones built beside it.
std::string EnvOr(const char* name) {
  const char* value = std::getenv(name);
  if (value != nullptr) return value;
  if (std::string(name) == "BRENVO_DEMO_ENGINE") return BRENVO_DEMO_ENGINE_PATH;
  return BRENVO_DEMO_ENGINE_NO_INSTALL_PATH;
}

std::vector<std::string> ReadLines(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() { unsetenv(name_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
};

struct Library {
  explicit Library(const std::string& path)
      : handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {}
  ~Library() {
    if (handle != nullptr) dlclose(handle);
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  template <typename Fn>
  Fn Get(const char* name) const {
    return reinterpret_cast<Fn>(dlsym(handle, name));
  }

  void* handle;
};

using InitFn = void (*)(const char*, const char*, const char*, const char*,
                        const char*, const char*);
using IntFn = int32_t (*)();
using TextQueryFn = const char* (*)(const char*);
using TextFn = const char* (*)();
using OptionFn = void (*)(const char*, const char*);
using VoidFn = void (*)();
using DetectVmFn = int32_t (*)(const char*);

constexpr const char* kExports[] = {"op_tunnel_init",
                                    "op_install_driver",
                                    "op_tunnel_property",
                                    "op_tunnel_option",
                                    "op_tunnel_and_proxy_loop",
                                    "op_tunnel_exit",
                                    "op_tunnel_on",
                                    "op_tunnel_off",
                                    "op_proxy_on",
                                    "op_proxy_off",
                                    "op_device_id",
                                    "op_version",
                                    "op_detect_vm",
                                    "op_repair_network",
                                    "op_uninstall_driver"};

fs::path TempPath(const std::string& stem) {
  return fs::temp_directory_path() /
         (stem + "-" + std::to_string(getpid()) + "-" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name());
}

class DemoEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string path = EnvOr("BRENVO_DEMO_ENGINE");
    if (path.empty()) GTEST_SKIP() << "BRENVO_DEMO_ENGINE is not set";
    library_ = std::make_unique<Library>(path);
    ASSERT_NE(library_->handle, nullptr) << dlerror();
    for (const char* name : kExports) {
      ASSERT_NE(library_->Get<void*>(name), nullptr) << name;
    }
    log_path_ = TempPath("demo-engine-log");
    fs::remove(log_path_);
    log_env_ =
        std::make_unique<ScopedEnv>("BRENVO_ENGINE_LOG", log_path_.string());
  }

  void TearDown() override {
    log_env_.reset();
    if (!log_path_.empty()) fs::remove(log_path_);
  }

  // SetUp has checked that every export is present.
  template <typename Fn>
  Fn Get(const char* name) const {
    return library_->Get<Fn>(name);
  }

  std::vector<std::string> Log() const { return ReadLines(log_path_); }

  std::unique_ptr<Library> library_;
  fs::path log_path_;
  std::unique_ptr<ScopedEnv> log_env_;
};

TEST_F(DemoEngineTest, RecordsEachCallAsOneJsonLine) {
  Get<InitFn>("op_tunnel_init")("app", "quote\"back\\slash", "tab\tnl\n",
                                "\x01", "caf\xc3\xa9", "bad\xff\xc3");
  Get<OptionFn>("op_tunnel_option")("TLSMode", "tls13");
  Get<VoidFn>("op_tunnel_off")();
  Get<DetectVmFn>("op_detect_vm")("cpu,bios");
  Get<TextQueryFn>("op_tunnel_property")("");

  const std::vector<std::string> expected = {
      R"({"call":"op_tunnel_init","args":["app","quote\"back\\slash",)"
      R"("tab\tnl\n","\u0001","caf)"
      "\xc3\xa9"
      R"(","bad\udcff\udcc3"]})",
      R"({"call":"op_tunnel_option","args":["TLSMode","tls13"]})",
      R"({"call":"op_tunnel_off","args":[]})",
      R"({"call":"op_detect_vm","args":["cpu,bios"]})",
      R"({"call":"op_tunnel_property","args":[""]})",
  };
  EXPECT_EQ(Log(), expected);
}

TEST_F(DemoEngineTest, RecordsTokenOnlyAsDigest) {
  auto option = Get<OptionFn>("op_tunnel_option");
  option("Token", "foobar");
  option("Token", "");
  option("UID", "foobar");

  const std::vector<std::string> expected = {
      R"({"call":"op_tunnel_option","args":["Token","fnv1a64:85944171f73967e8"]})",
      R"({"call":"op_tunnel_option","args":["Token","fnv1a64:cbf29ce484222325"]})",
      R"({"call":"op_tunnel_option","args":["UID","foobar"]})",
  };
  EXPECT_EQ(Log(), expected);
}

TEST_F(DemoEngineTest, GivesPlausibleAnswersByDefault) {
  EXPECT_STREQ(Get<TextFn>("op_device_id")(), "demo-device-0001");
  EXPECT_STREQ(Get<TextFn>("op_version")(), "demo-1.0.0");
  EXPECT_STREQ(Get<TextQueryFn>("op_tunnel_property")("mtu"), "property:mtu");
  for (const char* name :
       {"op_install_driver", "op_tunnel_on", "op_uninstall_driver"}) {
    EXPECT_EQ(Get<IntFn>(name)(), 0) << name;
  }
  EXPECT_EQ(Get<DetectVmFn>("op_detect_vm")("x"), 0);
}

TEST_F(DemoEngineTest, SwitchesChangeAnswers) {
  {
    ScopedEnv on("BRENVO_ENGINE_RETURN_op_tunnel_on", "5");
    ScopedEnv vm("BRENVO_ENGINE_RETURN_op_detect_vm", "-7");
    ScopedEnv install("BRENVO_ENGINE_RETURN_op_install_driver", "12abc");
    ScopedEnv version("BRENVO_ENGINE_NULL_op_version", "1");
    ScopedEnv property("BRENVO_ENGINE_NULL_op_tunnel_property", "1");
    ScopedEnv device("BRENVO_ENGINE_NULL_op_device_id", "0");
    EXPECT_EQ(Get<IntFn>("op_tunnel_on")(), 5);
    EXPECT_EQ(Get<DetectVmFn>("op_detect_vm")(""), -7);
    EXPECT_EQ(Get<IntFn>("op_install_driver")(), 0);  // not a number: ignored
    EXPECT_EQ(Get<TextFn>("op_version")(), nullptr);
    EXPECT_EQ(Get<TextQueryFn>("op_tunnel_property")("k"), nullptr);
    EXPECT_STREQ(Get<TextFn>("op_device_id")(), "demo-device-0001");
  }
  // Read at each call: once unset, the normal answers return.
  EXPECT_EQ(Get<IntFn>("op_tunnel_on")(), 0);
  EXPECT_STREQ(Get<TextFn>("op_version")(), "demo-1.0.0");
}

TEST_F(DemoEngineTest, DelaySwitchRecordsFirstThenSleeps) {
  ScopedEnv delay("BRENVO_ENGINE_DELAY_op_tunnel_and_proxy_loop", "300");
  std::atomic<bool> returned{false};
  std::thread call([&] {
    Get<VoidFn>("op_tunnel_and_proxy_loop")();
    returned = true;
  });
  // The record is written before the delay starts, so it shows up while the
  // call is still running.
  const auto give_up =
      std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (Log().empty() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::yield();
  }
  EXPECT_FALSE(returned);
  call.join();
  EXPECT_EQ(Log(), std::vector<std::string>{
                       R"({"call":"op_tunnel_and_proxy_loop","args":[]})"});
}

TEST_F(DemoEngineTest, ConcurrentCallsWriteWholeLines) {
  constexpr int kThreads = 8;
  constexpr int kCalls = 200;
  auto option = Get<OptionFn>("op_tunnel_option");
  auto property = Get<TextQueryFn>("op_tunnel_property");
  std::set<std::string> expected;
  std::atomic<int> wrong_answers{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kCalls; ++i) {
      const std::string value =
          std::to_string(t) + "-" + std::to_string(i) + std::string(100, 'x');
      expected.insert(R"({"call":"op_tunnel_option","args":["CIDRRules",")" +
                      value + R"("]})");
      expected.insert(R"({"call":"op_tunnel_property","args":[")" + value +
                      R"("]})");
    }
    threads.emplace_back([&, t] {
      for (int i = 0; i < kCalls; ++i) {
        const std::string value =
            std::to_string(t) + "-" + std::to_string(i) + std::string(100, 'x');
        option("CIDRRules", value.c_str());
        // Each thread's answer stays its own while others call too.
        if (property(value.c_str()) != "property:" + value) ++wrong_answers;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  const std::vector<std::string> lines = Log();
  EXPECT_EQ(lines.size(), expected.size());
  EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()), expected);
  EXPECT_EQ(wrong_answers, 0);
}

// A fresh copy of the library under another name is loaded anew, so its load
// record and load delay can be seen.
TEST_F(DemoEngineTest, LoadIsRecordedAndCanBeDelayed) {
  const fs::path copy = TempPath("demo-engine-copy") += ".so";
  fs::copy_file(EnvOr("BRENVO_DEMO_ENGINE"), copy,
                fs::copy_options::overwrite_existing);
  ScopedEnv delay("BRENVO_ENGINE_LOAD_DELAY_MS", "200");
  const auto start = std::chrono::steady_clock::now();
  {
    Library fresh(copy.string());
    ASSERT_NE(fresh.handle, nullptr) << dlerror();
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  fs::remove(copy);
  EXPECT_GE(elapsed, std::chrono::milliseconds(200));
  EXPECT_EQ(Log(), std::vector<std::string>{R"({"call":"load","args":[]})"});
}

TEST(DemoEngineVariantTest, OmittedExportIsAbsent) {
  const std::string path = EnvOr("BRENVO_DEMO_ENGINE_NO_INSTALL");
  if (path.empty()) GTEST_SKIP() << "BRENVO_DEMO_ENGINE_NO_INSTALL is not set";
  Library library(path);
  ASSERT_NE(library.handle, nullptr) << dlerror();
  EXPECT_EQ(library.Get<IntFn>("op_install_driver"), nullptr);
  EXPECT_NE(library.Get<IntFn>("op_tunnel_on"), nullptr);
}

}  // namespace
