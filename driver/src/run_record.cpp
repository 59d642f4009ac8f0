/*
 * Keeps the account of a run that its messages are built from: skipped objects, caught log events,
 * objects left uncoloured and the failure that ends the run. A failing object goes through skip,
 * which prints and counts it, or through fail, which stores a hint that hint_for hands out once
 * the run has ended. Reasons for missing colour are tallied as objects pass and become one line at
 * the end.
 */
#include "run_record.hpp"

#include <optional>
#include <ostream>

#include "helper/quote.hpp"
#include "path_text.hpp"

namespace vantor {

using vantor::helper::Result;

vantor::helper::Result<void> RunRecord::skip(const InputSource& source,
                                             const vantor::helper::ErrorReport& error) {
  // Converted before anything is printed, so a path that cannot be shown leaves no half-written
  // line and no count.
  VANTOR_TRY(const std::string path, path_text(source.file));
  errors << "Skipped " << path;
  if (!source.object_name.empty()) errors << " (" << source.object_name << ')';
  errors << ": " << vantor::helper::quote_text(error.display()) << '\n';
  // Under -k the hint never says that -k converts the rest: only a hint with more is worth a line.
  VANTOR_TRY(const FailureHint hint, failure_hint(&source, error, args));
  if (!hint.details.empty()) errors << hint.line();
  ++skipped;
  return {};
}

vantor::helper::Result<std::string> no_geometry_line(const std::filesystem::path& file,
                                                     std::string_view object, EmptyObject fate) {
  VANTOR_TRY(const std::string path, path_text(file));
  return "No geometry in " + path + " (" + std::string(object) + ")" +
         (fate == EmptyObject::Left ? ", not converted\n" : ", written empty\n");
}

vantor::helper::ErrorReport RunRecord::fail(const InputSource& source,
                                            vantor::helper::ErrorReport error) {
  // Under -k a failing file or object is skipped, never the end of the run.
  if (args.keep_going) return error;
  // When no hint can be made, the original error still goes back to the caller and nothing is
  // stored.
  if (const auto hint = failure_hint(&source, error, args)) failure.emplace(error, hint->line());
  return error;
}

std::string RunRecord::hint_for(const vantor::helper::ErrorReport& error) const {
  // The stored line names the file or object, so it fits only the error it was made for; another
  // error gets a hint made without a source.
  if (failure && failure->first == error) return failure->second;
  const auto hint = failure_hint(nullptr, error, args);
  return hint ? hint->line() : std::string();
}

void RunRecord::replay(vantor::helper::log::EventList& events, const InputSource& source) {
  namespace log = vantor::helper::log;
  // Unset means not looked up yet, while an empty string means the lookup failed and warnings are
  // printed without a place.
  std::optional<std::string> place;
  for (const log::Event& event : events.take()) {
    if (args.verbose && event.level <= log::Level::Warn) {
      // Named once per list, and only when there is something to print.
      if (!place) {
        Result<std::string> text = place_text(source, args.input_path);
        place = text ? std::move(text).value() : std::string();
      }
      errors << "Warning: " << *place << (place->empty() ? "" : ": ") << event.message << '\n';
    }
    // Runs for each event, whether or not it was printed above, so --verbose does not change what
    // the sink is offered.
    log::emit_to_sink(event.level, event.target, event.message);
  }
}

void RunRecord::leave_uncoloured(const std::string& reason) {
  // A linear search through a vector keeps the reasons in the order they first came up, which a
  // sorted map would lose.
  for (auto& [text, count] : left_uncoloured) {
    if (text == reason) {
      ++count;
      return;
    }
  }
  left_uncoloured.emplace_back(reason, 1);
}

std::string RunRecord::uncoloured_line() const {
  std::int64_t left = 0;
  for (const auto& entry : left_uncoloured) left += entry.second;
  if (left == 0) return {};
  // With counts of 1 and 1 and 7 coloured objects this starts "Not colored: 2 of 9 objects (". The
  // singular follows the total, not the number left uncoloured.
  std::string line = "Not colored: " + std::to_string(left) + " of " +
                     std::to_string(left + coloured) +
                     (left + coloured == 1 ? " object (" : " objects (");
  bool first = true;
  for (const auto& [text, count] : left_uncoloured) {
    line += first ? "" : ", ";
    first = false;
    line += std::to_string(count) + ' ' + text;
  }
  line += ")\n";
  return line;
}

}  // namespace vantor
