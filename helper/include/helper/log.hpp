#pragma once

#include <functional>
#include <sstream>
#include <string_view>

// A small facade for the library's log events (level, target, message). Nothing is printed
// unless the environment variable VANTOR_LOG names a level (error, warn, info, debug, trace):
// then the events of that level and above go to standard error, one line each. When off, an
// event costs one load and compare; its message is never formatted.

namespace vantor::helper::log {

enum class Level : int { Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };

// Text of a level as printed: "ERROR", "WARN", "INFO", "DEBUG", "TRACE".
std::string_view level_name(Level level);

// Parses "error" ... "trace" (any letter case); 0 for anything else (off).
int level_from_text(std::string_view text);

namespace detail {
int level_from_environment();
inline int g_max_level = level_from_environment();
}  // namespace detail

inline bool enabled(Level level) { return static_cast<int>(level) <= detail::g_max_level; }

// Where events go: standard error by default. Tests install a capturing sink.
using Sink = std::function<void(Level, std::string_view target, std::string_view message)>;

// Replaces the sink and the highest level passed to it; returns the previous sink.
// Not thread-safe: meant for start-up and tests.
Sink set_sink(Sink sink, Level max_level);

// Restores the environment's level and the standard-error sink.
void reset();

void emit(Level level, std::string_view target, std::string_view message);

}  // namespace vantor::helper::log

// VANTOR_LOG(Level::Warn, "orvela_parsers::gocad::mesh", "Ignored unparsable Line: " << text);
#define VANTOR_LOG(level, target, message)                               \
  do {                                                                   \
    if (::vantor::helper::log::enabled(level)) {                         \
      std::ostringstream vantor_log_os_;                                 \
      vantor_log_os_ << message;                                         \
      ::vantor::helper::log::emit(level, target, vantor_log_os_.view()); \
    }                                                                    \
  } while (0)

#define VANTOR_ERROR(target, message) \
  VANTOR_LOG(::vantor::helper::log::Level::Error, target, message)
#define VANTOR_WARN(target, message) VANTOR_LOG(::vantor::helper::log::Level::Warn, target, message)
#define VANTOR_INFO(target, message) VANTOR_LOG(::vantor::helper::log::Level::Info, target, message)
#define VANTOR_DEBUG(target, message) \
  VANTOR_LOG(::vantor::helper::log::Level::Debug, target, message)
#define VANTOR_TRACE(target, message) \
  VANTOR_LOG(::vantor::helper::log::Level::Trace, target, message)
