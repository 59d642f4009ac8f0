/*
 * Maps a FailKind to its fixed name; the returned views point to string literals, so they stay
 * valid for the whole run.
 */
#include "parsers/gocad/grammar.hpp"

namespace vantor::parsers::gocad {

std::string_view fail_kind_name(FailKind kind) {
  switch (kind) {
    case FailKind::Tag:
      return "Tag";
    case FailKind::MapRes:
      return "MapRes";
    case FailKind::IsNot:
      return "IsNot";
    case FailKind::SeparatedList:
      return "SeparatedList";
    case FailKind::Many1:
      return "Many1";
    case FailKind::Space:
      return "Space";
    case FailKind::MultiSpace:
      return "MultiSpace";
    case FailKind::Char:
      return "Char";
    case FailKind::CrLf:
      return "CrLf";
    case FailKind::ManyMN:
      return "ManyMN";
    case FailKind::Float:
      return "Float";
    case FailKind::Fail:
      return "Fail";
  }
  // Reached by a value that no case lists, so the caller still gets printable text.
  return "?";
}

}  // namespace vantor::parsers::gocad
