#include "failure_hint.hpp"

#include <optional>
#include <system_error>

#include "path_text.hpp"
#include "writers/writer_error.hpp"

namespace vantor {

namespace fs = std::filesystem;
namespace gocad = vantor::parsers::gocad;
using vantor::helper::ErrorReport;
using vantor::helper::Result;
using vantor::writers::WriterError;

namespace {

// A component that path_key keeps: neither empty (a trailing separator) nor ".".
bool counts(const fs::path& component) {
  return !component.empty() && component.native() != fs::path(".").native();
}

// `path` relative to `folder` when it lies below it (components compared as path_key does).
std::optional<fs::path> below(const fs::path& path, const fs::path& folder) {
  const std::string folder_key = path_key(folder);
  const std::string key = path_key(path);
  if (folder_key.empty() || key.size() <= folder_key.size() ||
      key.compare(0, folder_key.size(), folder_key) != 0 ||
      (folder_key.back() != '/' && key[folder_key.size()] != '/')) {
    return std::nullopt;
  }
  std::size_t skip = 0;
  for (const fs::path& component : folder) skip += counts(component) ? 1 : 0;
  fs::path rest;
  for (const fs::path& component : path) {
    if (!counts(component)) continue;
    if (skip > 0) {
      --skip;
      continue;
    }
    rest /= component;
  }
  return rest;
}

bool lies_in(const fs::path& path, const fs::path& folder) {
  return same_path(path, folder) || below(path, folder);
}

}  // namespace

Result<std::string> place_text(const InputSource& source, const fs::path& input_folder) {
  VANTOR_TRY(std::string text, path_text(below(source.file, input_folder).value_or(source.file)));
  std::string_view name = source.object_name;
  if (name.empty()) {
    const Result<std::string> stem = path_text(source.file.stem());
    if (!stem || *stem != source.own_name) name = source.own_name;
  }
  if (!name.empty()) text.append(", object ").append(name);
  return text;
}

std::string_view refusal_advice(const ErrorReport& error, std::optional<gocad::GocadType> type) {
  if (error.is(WriterError::Kind::TetrahedraNotSupported)) return "--solid-boundary converts it";
  if (error.is(WriterError::Kind::VoxetsNotSupported)) return "--color-by auto converts it";
  // The USD writer refuses point sets, lines and plain voxets alike; only voxets come from a
  // GOCAD Voxet.
  if (error.is(WriterError::Kind::UnsupportedGeometryType)) {
    return type == gocad::GocadType::Voxet
               ? "--color-by auto converts it"
               : "--mesh-lines or --target-platform android converts it";
  }
  return {};
}

std::string FailureHint::line() const {
  if (where.empty()) return {};
  std::string text = "In " + where;
  for (std::size_t i = 0; i < details.size(); ++i) {
    text.append(i == 0 ? ": " : "; ").append(details[i]);
  }
  text += '\n';
  return text;
}

Result<FailureHint> failure_hint(const InputSource* source, const ErrorReport& error,
                                 const Args& args) {
  FailureHint hint;
  const std::optional<fs::path>& path = error.path();
  const bool of_output = path && lies_in(*path, args.output_path);
  if (source == nullptr) {
    // Then the path the error names is where it happened.
    if (path) {
      VANTOR_TRY(hint.where, path_text(*path));
    }
  } else {
    VANTOR_TRY(hint.where, place_text(*source, args.input_path));
    if (source->type) hint.where.append(" (").append(gocad::display(*source->type)).append(")");
    if (path && !same_path(*path, source->file)) {
      VANTOR_TRY(std::string text, path_text(*path));
      // An output file may be gone because the failed object was rolled back: only an input
      // path that does not exist is missing.
      std::error_code ec;
      const bool missing = !of_output && !fs::exists(fs::status(*path, ec));
      hint.details.push_back(missing ? text + " is missing" : "at " + text);
    }
  }
  if (const std::string_view advice = refusal_advice(error, source ? source->type : std::nullopt);
      !advice.empty()) {
    hint.details.emplace_back(advice);
  }
  // A failure to write the output is not one that skipping the object gets past.
  if (source != nullptr && !args.keep_going && !of_output) {
    hint.details.emplace_back("-k converts the rest");
  }
  return hint;
}

}  // namespace vantor
