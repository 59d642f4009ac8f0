#pragma once

#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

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
// The highest level formatted (and caught) ...
inline int g_max_level = level_from_environment();
// ... and the highest the sink is given, below it while a ScopedEventLevel asks for more.
inline int g_sink_level = level_from_environment();
}  // namespace detail

inline bool enabled(Level level) { return static_cast<int>(level) <= detail::g_max_level; }

// Where events go: standard error by default. Tests install a capturing sink. Events are
// passed to it one at a time, from whichever thread emits them.
using Sink = std::function<void(Level, std::string_view target, std::string_view message)>;

// Replaces the sink and the highest level passed to it (and formatted); returns the previous
// sink. Not thread-safe: meant for start-up and tests.
Sink set_sink(Sink sink, Level max_level);

// While it lives, the events up to `level` are formatted and can be caught (ScopedCapture) even
// when the sink takes fewer: for a caller that reports caught events itself. The sink is still
// given only the levels it took before, so an event that is not caught costs its formatting
// and no line. Not thread-safe: meant for start-up.
class ScopedEventLevel {
 public:
  explicit ScopedEventLevel(Level level);
  ScopedEventLevel(const ScopedEventLevel&) = delete;
  ScopedEventLevel& operator=(const ScopedEventLevel&) = delete;
  ~ScopedEventLevel();

 private:
  int previous_;
};

// Restores the environment's level and the standard-error sink.
void reset();

void emit(Level level, std::string_view target, std::string_view message);

struct Event {
  Level level;
  std::string target;
  std::string message;
};

// The events of one piece of work, in the order they came, from any of its threads. A run that
// does pieces of work at once catches their events and replays them in its own order.
class EventList {
 public:
  EventList() = default;
  EventList(const EventList&) = delete;
  EventList& operator=(const EventList&) = delete;

  void add(Level level, std::string_view target, std::string_view message);
  void clear();
  bool empty();
  // Hands out the events caught so far and empties the list.
  std::vector<Event> take();

 private:
  std::mutex mutex_;
  std::vector<Event> events_;
};

// While it lives, the events emitted on this thread go to `events` instead of the sink. Tasks
// that a thread submits to a ThreadPool meanwhile catch theirs into the same list.
class ScopedCapture {
 public:
  explicit ScopedCapture(EventList& events);
  ScopedCapture(const ScopedCapture&) = delete;
  ScopedCapture& operator=(const ScopedCapture&) = delete;
  ~ScopedCapture();

 private:
  EventList* previous_;
};

// The list this thread's events go to now; null when they go to the sink.
EventList* current_capture();

// Emits the events of `events` in their order and empties it.
void replay(EventList& events);

// Passes one event to the sink when its level is one the sink takes; a caught event that is
// replayed by hand comes out so.
void emit_to_sink(Level level, std::string_view target, std::string_view message);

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
