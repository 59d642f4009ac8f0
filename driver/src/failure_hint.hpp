#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "args.hpp"
#include "helper/error_report.hpp"
#include "helper/result.hpp"
#include "parsers/gocad/gocad_type.hpp"

namespace vantor {

// Where in the input a failure or a log event came from.
struct InputSource {
  // The input file, as the walk found it below the input folder.
  const std::filesystem::path& file;
  // Named in the "Skipped" line: empty when the file holds only this object.
  std::string_view object_name = {};
  // The object's name; the lines that say where name it when the file holds several objects or
  // when it is not the file's own (a nameless object is named after its file).
  std::string_view own_name = {};
  // Known for a GOCAD object.
  std::optional<vantor::parsers::gocad::GocadType> type = std::nullopt;
};

// "<file>[, object <name>]": the file relative to `input_folder` (with / between names), and
// the object when it is to be named. Fails as path_text does.
vantor::helper::Result<std::string> place_text(const InputSource& source,
                                               const std::filesystem::path& input_folder);

// What converts an object the writers refused: "--mesh-lines or --target-platform android
// converts it" (lines, point sets and wells for USD), "--solid-boundary converts it" (a solid for
// OBJ), "--color-by auto converts it" (a property voxet for either); empty for any other error.
// Told apart by the error's kind and, for USD, by the object's GOCAD type.
std::string_view refusal_advice(const vantor::helper::ErrorReport& error,
                                std::optional<vantor::parsers::gocad::GocadType> type);

// Where a failure happened and what to do next.
struct FailureHint {
  // The input file and object ("Layer/a.ts, object W1 (PLine)"), or the path of the error when
  // no input file is concerned; empty when neither is known.
  std::string where;
  // In order: "<path> is missing" (an input path that does not exist) or "at <path>" for an
  // error naming another path than the file, the refusal's advice, "-k converts the rest".
  std::vector<std::string> details;

  // "In <where>: <detail>; <detail>\n", "In <where>\n" without details, or nothing when `where`
  // is unknown.
  std::string line() const;
};

// The hint for `error` of a run with `args`: of `source` (a file or object that --keep-going
// would skip, so "-k converts the rest" when the run was not -k and the error is not one of
// the output folder), or of the run itself (null: the output folder, the walk of a folder,
// the description). Looks up whether the path the error names exists. Fails as path_text does.
vantor::helper::Result<FailureHint> failure_hint(const InputSource* source,
                                                 const vantor::helper::ErrorReport& error,
                                                 const Args& args);

}  // namespace vantor
