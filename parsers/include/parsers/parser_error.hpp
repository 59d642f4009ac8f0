#pragma once

#include <string>
#include <string_view>

#include "helper/error_report.hpp"

namespace vantor::parsers {

// Errors of the GOCAD reader. Each value carries its display text, composed when raised.
class ParserError {
 public:
  enum class Kind : unsigned char {
    InvalidSyntax,
    InvalidFile,
    InvalidGeometry,
    IncompleteFile,
    VoxetNotOrthogonal,
    OneDimensionalVoxet,
    BrokenGSurf,
    IncompatibleProperties,
    IncompatibleZAxis,
    InvalidTimestamp,
    SideFileOutsideInput,
  };
  static constexpr vantor::helper::ErrorDomain kDomain = vantor::helper::ErrorDomain::Parser;

  // "invalid syntax: '{t}' " (with the trailing blank).
  static ParserError InvalidSyntax(std::string_view t);
  // "invalid file : '{filename}'".
  static ParserError InvalidFile(std::string_view filename);
  // "File (type: {f_type}) cannot be parsed into a valid geometry: {msg}."
  static ParserError InvalidGeometry(std::string_view f_type, std::string_view msg);
  // "The ifle is incomplete" (sic: the text is fixed).
  static ParserError IncompleteFile();
  static ParserError VoxetNotOrthogonal();
  static ParserError OneDimensionalVoxet();
  // "GSurf is broken: {msg}"
  static ParserError BrokenGSurf(std::string_view msg);
  // "Incompatible properties: {msg}"
  static ParserError IncompatibleProperties(std::string_view msg);
  // "Z-axis type is incompatible with geometry, parsing options or feature class: {msg}."
  static ParserError IncompatibleZAxis(std::string_view msg);
  // "Expected timestamp in the `{format}`, got {timestamp}"
  static ParserError InvalidTimestamp(std::string_view format, std::string_view timestamp);
  // "Side file {name} lies outside the input folder"
  static ParserError SideFileOutsideInput(std::string_view name);

  Kind kind() const { return kind_; }

  const std::string& display() const { return text_; }

 private:
  ParserError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

  Kind kind_;
  std::string text_;
};

constexpr vantor::helper::ErrorDomain domain_of(ParserError::Kind) {
  return vantor::helper::ErrorDomain::Parser;
}

}  // namespace vantor::parsers
