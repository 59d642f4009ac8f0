#include "helper/log.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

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
  static Sink s = print_to_stderr;
  return s;
}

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
  Sink old = std::move(sink());
  sink() = std::move(new_sink);
  detail::g_max_level = static_cast<int>(max_level);
  return old;
}

void reset() {
  sink() = print_to_stderr;
  detail::g_max_level = detail::level_from_environment();
}

void emit(Level level, std::string_view target, std::string_view message) {
  if (sink()) sink()(level, target, message);
}

}  // namespace vantor::helper::log
