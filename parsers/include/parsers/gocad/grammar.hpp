#pragma once

#include <cstdint>
#include <string_view>

namespace vantor::parsers::gocad {

// Outcome of one grammar rule at the start of a text.
enum class Step : std::uint8_t {
  Ok,          // matched; the rule moved past what it read
  Incomplete,  // the buffered text ends where more input could still change the outcome
  Failed,      // the text does not match
};

// Which rule failed; the names appear in "Parser with message {kind}" errors.
enum class FailKind : std::uint8_t {
  Tag,
  MapRes,
  IsNot,
  SeparatedList,
  Many1,
  Space,
  MultiSpace,
  Char,
  CrLf,
  ManyMN,
  Float,
  Fail,
};

// A grammar failure: the failed rule and where in the buffered text it failed.
struct Failure {
  FailKind kind = FailKind::Fail;
  const char* at = nullptr;
};

// The name of a failure kind ("Tag", "MapRes", ...).
std::string_view fail_kind_name(FailKind kind);

}  // namespace vantor::parsers::gocad
