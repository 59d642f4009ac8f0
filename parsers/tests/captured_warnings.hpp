#pragma once

// Captures the WARN (and higher) events logged while it lives; the sink is removed again when
// it goes out of scope, so no test leaves its sink behind.

#include <string>
#include <string_view>
#include <vector>

#include "helper/log.hpp"

namespace vantor::parsers::testing {

struct CapturedWarnings {
  CapturedWarnings() {
    vantor::helper::log::set_sink(
        [this](auto, std::string_view, std::string_view m) { seen.emplace_back(m); },
        vantor::helper::log::Level::Warn);
  }

  ~CapturedWarnings() { vantor::helper::log::reset(); }

  CapturedWarnings(const CapturedWarnings&) = delete;
  CapturedWarnings& operator=(const CapturedWarnings&) = delete;

  std::vector<std::string> seen;
};

}  // namespace vantor::parsers::testing
