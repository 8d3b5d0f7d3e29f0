#include "runner/registrar_lookups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brenvo {
namespace {

// Records every lookup; the registrar handles are not used.
class RecordingEngine : public flutter::PluginRegistry {
 public:
  FlutterDesktopPluginRegistrarRef GetRegistrarForPlugin(
      const std::string& plugin_name) override {
    lookups.push_back(plugin_name);
    return nullptr;
  }
  std::vector<std::string> lookups;
};

// The registrant under test looks these up, in order.
std::vector<std::string> registrant_names;

void TestRegistrant(flutter::PluginRegistry* registry) {
  for (const std::string& name : registrant_names) {
    registry->GetRegistrarForPlugin(name);
  }
}

struct Case {
  const char* what;
  std::vector<std::string> registrant;
  std::vector<std::string> lookup_only;
  std::vector<std::string> expected;
};

TEST(RegistrarLookups, EachLookupOnlyNameTakesItsSortedPlace) {
  const Case cases[] = {
      {"between two",
       {"ScreenRetrieverPlugin", "TrayManagerPlugin"},
       {"SentryFlutterPlugin"},
       {"ScreenRetrieverPlugin", "SentryFlutterPlugin", "TrayManagerPlugin"}},
      {"before all",
       {"TrayManagerPlugin"},
       {"AaPlugin"},
       {"AaPlugin", "TrayManagerPlugin"}},
      {"after all",
       {"AppLinksPluginCApi"},
       {"SentryFlutterPlugin"},
       {"AppLinksPluginCApi", "SentryFlutterPlugin"}},
      {"empty registrant",
       {},
       {"SentryFlutterPlugin"},
       {"SentryFlutterPlugin"}},
      {"two in one gap", {"A", "Z"}, {"M", "N"}, {"A", "M", "N", "Z"}},
      {"nothing to add", {"A", "B"}, {}, {"A", "B"}},
  };
  for (const Case& c : cases) {
    registrant_names = c.registrant;
    RecordingEngine engine;
    RegisterWithLookups(&engine, TestRegistrant, c.lookup_only);
    EXPECT_EQ(engine.lookups, c.expected) << c.what;
  }
}

}  // namespace
}  // namespace brenvo
