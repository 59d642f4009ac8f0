/*
 * Turns the two things a walk can meet, a failure or an object to convert, into entries of the
 * run's commit queue, so that console lines and errors keep walk order. skip_or_fail decides at
 * once between ending the run and reporting a skip; the other two hand work to run.commits.
 */
#include "object_step.hpp"

#include <ostream>
#include <utility>

#include "helper/quote.hpp"
#include "path_text.hpp"

namespace vantor {

using vantor::helper::ErrorReport;
using vantor::helper::Result;

Result<void> skip_or_fail(ConversionRun& run, const FailureSource& source, ErrorReport error) {
  if (!run.args.keep_going) return error;
  // Converted before anything is printed: a path that is not UTF-8 returns its error with no
  // half-written line and no count.
  VANTOR_TRY(const std::string path, path_text(source.file));
  std::ostream& out = *run.errors;
  out << "Skipped " << path;
  if (!source.object_name.empty()) out << " (" << source.object_name << ')';
  out << ": " << vantor::helper::quote_text(error.display()) << '\n';
  ++run.skipped;
  return {};
}

Result<void> skip_or_fail_in_turn(ConversionRun& run, const FailureSource& source,
                                  ErrorReport error) {
  // Without --keep-going the walk stops here; the objects before it are still committed first.
  if (!run.args.keep_going) return error;
  // File and name are copied because source only refers to the caller's strings, which may be gone
  // when the step runs.
  return run.commits.add_step([&run, file = source.file, name = std::string(source.object_name),
                               error = std::move(error)]() mutable {
    return skip_or_fail(run, FailureSource{file, name}, std::move(error));
  });
}

Result<void> convert_object(ConversionRun& run, const FailureSource& source,
                            const ObjectFeature& feature, ProduceGeometry produce) {
  return run.commits.add_object(
      run, ObjectOrder{source.file, std::string(source.object_name), feature.name, feature.colour,
                       feature.parent_name, std::move(produce)});
}

}  // namespace vantor
