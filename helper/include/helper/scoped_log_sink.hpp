#pragma once

#include <utility>

#include "helper/log.hpp"

namespace vantor::helper::log {

// Routes the events up to `max_level` to `sink` while it lives, then puts back the sink and the
// level that were in place before, even when a test fails or returns early. Not thread-safe.
class ScopedSink {
 public:
  ScopedSink(Sink sink, Level max_level)
      : previous_level_(detail::g_max_level),
        previous_sink_level_(detail::g_sink_level),
        previous_(set_sink(std::move(sink), max_level)) {}

  ScopedSink(const ScopedSink&) = delete;
  ScopedSink& operator=(const ScopedSink&) = delete;

  ~ScopedSink() {
    set_sink(std::move(previous_), static_cast<Level>(previous_level_));
    detail::g_sink_level = previous_sink_level_;
  }

 private:
  int previous_level_;
  int previous_sink_level_;
  Sink previous_;
};

}  // namespace vantor::helper::log
