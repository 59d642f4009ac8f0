/*
 * Defines the helper library's error value, a kind with its display text, built through one named
 * function per kind. Its kDomain, kind() and display() let it convert implicitly to ErrorReport.
 */
#pragma once

#include <string>

#include "helper/error_report.hpp"

namespace vantor::helper {

// General errors of the shared helper library (output names, locking, arguments).
class HelperError {
 public:
  // ErrorReport stores the position in this list as its code, so reordering changes the codes.
  enum class Kind : unsigned char { NoValidFilenameFound, ThreadFailed, InvalidArgument };
  static constexpr ErrorDomain kDomain = ErrorDomain::Helper;

  static HelperError NoValidFilenameFound(std::string_view base_path, std::string_view name);
  static HelperError ThreadFailed();
  static HelperError InvalidArgument(std::string_view argument, std::string_view value);

  Kind kind() const { return kind_; }

  const std::string& display() const { return text_; }

 private:
  HelperError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

  Kind kind_;
  std::string text_;
};

// ErrorReport::is finds this through argument-dependent lookup, so it must stay in Kind's
// namespace.
constexpr ErrorDomain domain_of(HelperError::Kind) { return ErrorDomain::Helper; }

}  // namespace vantor::helper
