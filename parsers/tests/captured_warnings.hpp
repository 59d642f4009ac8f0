#pragma once

// Captures the WARN (and higher) events logged while it lives; the sink is removed again when
// it goes out of scope, so no test leaves its sink behind.

#include <string>
#include <string_view>
#include <vector>

#include "helper/scoped_log_sink.hpp"

namespace vantor::parsers::testing {

struct CapturedWarnings {
  std::vector<std::string> seen;
  const vantor::helper::log::ScopedSink sink{
      [this](auto, std::string_view, std::string_view m) { seen.emplace_back(m); },
      vantor::helper::log::Level::Warn};
};

}  // namespace vantor::parsers::testing
