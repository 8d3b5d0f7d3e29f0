#include "testing/explorer/ordering.h"

namespace explorer {

std::string Step::Label() const {
  switch (outcome) {
    case Outcome::kSettled:
      return point + "#settled";
    case Outcome::kBoundPassed:
      return point + "#bound";
    case Outcome::kGo:
      break;
  }
  return point;
}

bool Step::operator==(const Step& other) const {
  return thread == other.thread && point == other.point &&
         touches == other.touches && outcome == other.outcome;
}

bool Pending::operator==(const Pending& other) const {
  return step == other.step && yields == other.yields &&
         started_in == other.started_in;
}

std::string Ordering::Print() const {
  std::string text;
  for (const Step& step : steps) {
    if (!text.empty()) text += ' ';
    text += std::to_string(step.thread) + ":" + step.Label();
  }
  return text;
}

}  // namespace explorer
