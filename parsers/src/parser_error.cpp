/*
 * Builds the parser errors, pairing each kind with its finished message text. The factories with
 * arguments join fixed wording and the caller's pieces through concat; the others return constant
 * text. Callers supply only the variable part, since quotes, prefixes and closing punctuation are
 * added here.
 */
#include "parsers/parser_error.hpp"

namespace vantor::parsers {

namespace {

// Copies the pieces into a new string, so the views need to stay valid only during the call.
std::string concat(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (std::string_view piece : pieces) text.append(piece);
  return text;
}

}  // namespace

ParserError ParserError::InvalidSyntax(std::string_view t) {
  return {Kind::InvalidSyntax, concat({"invalid syntax: '", t, "' "})};
}

ParserError ParserError::InvalidFile(std::string_view filename) {
  return {Kind::InvalidFile, concat({"invalid file : '", filename, "'"})};
}

// The full stop is added here, so `msg` should come without one: "OBJ" and "bad face" give "File
// (type: OBJ) cannot be parsed into a valid geometry: bad face."
ParserError ParserError::InvalidGeometry(std::string_view f_type, std::string_view msg) {
  return {Kind::InvalidGeometry,
          concat({"File (type: ", f_type, ") cannot be parsed into a valid geometry: ", msg, "."})};
}

ParserError ParserError::IncompleteFile() {
  return {Kind::IncompleteFile, "The ifle is incomplete"};
}

ParserError ParserError::VoxetNotOrthogonal() {
  return {Kind::VoxetNotOrthogonal,
          "Voxet axes are not orthogonal! Non-Orthogonal Voxets are not supported currently."};
}

ParserError ParserError::OneDimensionalVoxet() {
  return {Kind::OneDimensionalVoxet, "One dimensional grids are not yet supported."};
}

ParserError ParserError::BrokenGSurf(std::string_view msg) {
  return {Kind::BrokenGSurf, concat({"GSurf is broken: ", msg})};
}

ParserError ParserError::IncompatibleProperties(std::string_view msg) {
  return {Kind::IncompatibleProperties, concat({"Incompatible properties: ", msg})};
}

// Ends the message with a full stop as InvalidGeometry does, unlike BrokenGSurf and
// IncompatibleProperties, which leave `msg` as the end.
ParserError ParserError::IncompatibleZAxis(std::string_view msg) {
  return {Kind::IncompatibleZAxis,
          concat({"Z-axis type is incompatible with geometry, parsing options or feature class: ",
                  msg, "."})};
}

// Both arguments have the same type, so swapping them compiles and gives a misleading message: the
// expected format comes first, the text found second.
ParserError ParserError::InvalidTimestamp(std::string_view format, std::string_view timestamp) {
  return {Kind::InvalidTimestamp,
          concat({"Expected timestamp in the `", format, "`, got ", timestamp})};
}

ParserError ParserError::SideFileOutsideInput(std::string_view name) {
  return {Kind::SideFileOutsideInput,
          concat({"Side file ", name, " lies outside the input folder"})};
}

}  // namespace vantor::parsers
