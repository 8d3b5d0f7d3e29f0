// Every ordering that matters of small sets of overlapping calls, one set
// per test (interleaving_program.cc says what each ordering must keep).
// Most sets are run exhaustively up to equivalence; the largest run every
// ordering with at most a few preemptions. Each prints how it was searched
// and how many orderings it ran.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "tests/native/bridge_fixture.h"
#include "tests/native/interleaving_program.h"

#if defined(BRENVO_SYNC_POINTS)

namespace brenvo_test {
namespace {

using Names = std::vector<std::string>;

Action On(const char* proxy, const char* modes) {
  return {"on", Map({{"useProxy", proxy},
                     {"tlsMode", std::string("tls-") + modes},
                     {"dnsMode", std::string("dns-") + modes}})};
}
Action Rules(const char* rules) {
  return {"set_rules", Map({{"rules", rules}})};
}
Action Plain(const char* method) { return {method, flutter::EncodableValue()}; }

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define BRENVO_UNDER_TSAN 1
#endif
#endif

constexpr int kExhaustive = -1;
// Thousands of orderings each: minutes under ThreadSanitizer, which the
// smaller sets run through the same code.
constexpr int kNotUnderTsan = -2;

struct Set {
  const char* name;
  CallSet calls;
  int preemption_bound;
  int preemption_bound_under_tsan;
};

class InterleavingTest : public ::testing::TestWithParam<Set> {};

// A set that leaves threads parked for good makes the rest of the program's
// sets meaningless: they would share the bridge with them.
bool threads_left_behind = false;

TEST_P(InterleavingTest, KeepsThePromisesInEveryOrdering) {
  const Set& set = GetParam();
#if defined(BRENVO_UNDER_TSAN)
  const int bound = set.preemption_bound_under_tsan;
#else
  const int bound = set.preemption_bound;
#endif
  ASSERT_FALSE(threads_left_behind) << "an earlier set left threads parked";
  explorer::Options options;
  options.preemption_bound = bound;
  const auto begun = std::chrono::steady_clock::now();
  const explorer::Report report = ExploreCalls(set.calls, options);
  threads_left_behind = report.threads_left;
  std::printf(
      "[ orderings ] %s: %s in %.2f s\n", set.name, report.Summary().c_str(),
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begun)
          .count());
  EXPECT_EQ(report.failures, Names{}) << report.failing_ordering;
}

const Set kSets[] = {
    {"two_switch_ons", {{On("", "a"), On("1", "b")}}, kExhaustive, kExhaustive},
    {"two_inits", {{Plain("init"), Plain("init")}}, kExhaustive, kExhaustive},
    {"two_option_calls",
     {{Rules("r1"), Rules("r2")}},
     kExhaustive,
     kExhaustive},
    {"an_option_and_a_switch_on",
     {{Rules("r1"), On("", "a")}},
     kExhaustive,
     kExhaustive},
    {"off_during_a_switch_on",
     {{On("1", "a"), Plain("off")}},
     kExhaustive,
     kExhaustive},
    {"on_then_the_exit", {{On("", "a"), Plain("exit")}}, kExhaustive, 2},
    {"off_then_the_exit",
     {{Plain("off"), Plain("exit")}, true},
     kExhaustive,
     kExhaustive},
    {"on_and_access", {{On("", "a"), Plain("access")}}, 3, 3},
    {"access_then_on",
     {{Plain("access"), On("", "a")}, true},
     kExhaustive,
     kExhaustive},
    {"on_and_tunnel_exit",
     {{On("", "a"), Plain("tunnel_exit")}},
     kExhaustive,
     kExhaustive},
    {"init_with_on", {{Plain("init"), On("", "a")}}, kExhaustive, kExhaustive},
    {"a_claim_after_a_cancel",
     {{On("", "a"), Plain("exit"), On("1", "b")}},
     3,
     3},
    {"three_option_calls",
     {{Rules("r1"), Rules("r2"), Rules("r3")}},
     kExhaustive,
     kNotUnderTsan},
    {"two_offs_then_on",
     {{Plain("off"), Plain("off"), On("1", "a")}, true},
     2,
     kNotUnderTsan},
    {"on_off_then_the_exit",
     {{On("1", "a"), Plain("off"), Plain("exit")}},
     2,
     kNotUnderTsan},
    {"on_access_on",
     {{On("", "a"), Plain("access"), On("1", "b")}},
     2,
     kNotUnderTsan},
    // Two exits at once: each counts itself in the state.
    {"tunnel_exit_and_access",
     {{Plain("tunnel_exit"), Plain("access")}, true},
     kExhaustive,
     kExhaustive},
    {"two_accesses", {{Plain("access"), Plain("access")}, true}, 3, 2},
    // The crash guard takes the state over while a switch is under way.
    {"a_crash_during_a_switch_on",
     {{On("", "a"), Plain("crash")}},
     kExhaustive,
     kExhaustive},
    {"a_crash_during_an_off",
     {{Plain("off"), Plain("crash")}, true},
     kExhaustive,
     kExhaustive},
};

// ctest names each set's test after what this prints.
void PrintTo(const Set& set, std::ostream* out) { *out << set.name; }

std::vector<Set> SetsToRun() {
  std::vector<Set> sets;
  for (const Set& set : kSets) {
#if defined(BRENVO_UNDER_TSAN)
    if (set.preemption_bound_under_tsan == kNotUnderTsan) continue;
#endif
    sets.push_back(set);
  }
  return sets;
}

INSTANTIATE_TEST_SUITE_P(Sets, InterleavingTest,
                         ::testing::ValuesIn(SetsToRun()));

}  // namespace
}  // namespace brenvo_test

#endif  // BRENVO_SYNC_POINTS
