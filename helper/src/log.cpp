/*
 * Routes log events either to a list captured by the current thread or to one process-wide sink.
 * An event enters through emit, which hands it to the thread's capture if one is set and otherwise
 * to emit_to_sink, where the sink level filters it and a mutex serialises delivery. Captured
 * events can be sent on later with replay. The event level and the sink level are kept apart, so a
 * scope can raise the first without making the sink print more.
 */
#include "helper/log.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>

namespace vantor::helper::log {
namespace {

void print_to_stderr(Level level, std::string_view target, std::string_view message) {
  std::string line;
  line.reserve(level_name(level).size() + target.size() + message.size() + 4);
  line.append(level_name(level)).append(" ").append(target).append(": ").append(message);
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
}

Sink& sink() {
  // Built on first use, so code that logs during static initialisation still finds a working sink.
  static Sink s = print_to_stderr;
  return s;
}

// One event reaches the sink at a time, so lines from several threads never interleave.
std::mutex& sink_mutex() {
  static std::mutex m;
  return m;
}

thread_local EventList* t_capture = nullptr;

}  // namespace

std::string_view level_name(Level level) {
  switch (level) {
    case Level::Error:
      return "ERROR";
    case Level::Warn:
      return "WARN";
    case Level::Info:
      return "INFO";
    case Level::Debug:
      return "DEBUG";
    case Level::Trace:
      return "TRACE";
  }
  return "?";
}

// ASCII case is ignored; unknown or empty text gives 0, the same result as an unset VANTOR_LOG.
int level_from_text(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (lower == "error") return static_cast<int>(Level::Error);
  if (lower == "warn") return static_cast<int>(Level::Warn);
  if (lower == "info") return static_cast<int>(Level::Info);
  if (lower == "debug") return static_cast<int>(Level::Debug);
  if (lower == "trace") return static_cast<int>(Level::Trace);
  return 0;
}

namespace detail {
int level_from_environment() {
  const char* value = std::getenv("VANTOR_LOG");
  return value == nullptr ? 0 : level_from_text(value);
}
}  // namespace detail

Sink set_sink(Sink new_sink, Level max_level) {
  const std::lock_guard lock(sink_mutex());
  Sink old = std::move(sink());
  sink() = std::move(new_sink);
  detail::g_max_level = static_cast<int>(max_level);
  detail::g_sink_level = detail::g_max_level;
  return old;
}

void reset() {
  const std::lock_guard lock(sink_mutex());
  sink() = print_to_stderr;
  detail::g_max_level = detail::level_from_environment();
  detail::g_sink_level = detail::g_max_level;
}

ScopedEventLevel::ScopedEventLevel(Level level) : previous_(detail::g_max_level) {
  // A scope can raise the level but not lower it. Scopes must end in reverse order, since each
  // restores the value it found.
  detail::g_max_level = std::max(detail::g_max_level, static_cast<int>(level));
}

ScopedEventLevel::~ScopedEventLevel() { detail::g_max_level = previous_; }

void emit(Level level, std::string_view target, std::string_view message) {
  if (t_capture != nullptr) {
    // Captured events bypass the sink level, which applies if they are replayed to the sink.
    t_capture->add(level, target, message);
    return;
  }
  emit_to_sink(level, target, message);
}

void emit_to_sink(Level level, std::string_view target, std::string_view message) {
  // Formatted only for a caller that catches more than the sink takes.
  if (static_cast<int>(level) > detail::g_sink_level) return;
  const std::lock_guard lock(sink_mutex());
  // Runs with the mutex held, so a sink must not call set_sink, reset or emit_to_sink itself: the
  // mutex is not recursive.
  if (sink()) sink()(level, target, message);
}

void EventList::add(Level level, std::string_view target, std::string_view message) {
  const std::lock_guard lock(mutex_);
  events_.push_back(Event{level, std::string(target), std::string(message)});
}

void EventList::clear() {
  const std::lock_guard lock(mutex_);
  events_.clear();
}

bool EventList::empty() {
  const std::lock_guard lock(mutex_);
  return events_.empty();
}

std::vector<Event> EventList::take() {
  const std::lock_guard lock(mutex_);
  return std::exchange(events_, {});
}

// Saves the outer capture so that scopes nest; the list must outlive the scope, and the scope must
// end on the thread that began it.
ScopedCapture::ScopedCapture(EventList& events) : previous_(std::exchange(t_capture, &events)) {}

ScopedCapture::~ScopedCapture() { t_capture = previous_; }

EventList* current_capture() { return t_capture; }

void replay(EventList& events) {
  // take() empties the list and releases its lock first, so emit may append to this same list
  // without deadlock.
  for (const Event& event : events.take()) emit(event.level, event.target, event.message);
}

}  // namespace vantor::helper::log
