#pragma once

#include <concepts>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace vantor::helper {

// Which family an ErrorReport's underlying error belongs to. Callers that must treat one
// family specially (the writer context re-raises writer errors as they are) ask for it.
enum class ErrorDomain : unsigned char {
  Message,   // a free-form text composed at the raising site
  Io,        // a platform I/O error, shown with the platform's text
  Helper,    // HelperError
  Parser,    // ParserError
  Geometry,  // GeometryError
  Writer,    // WriterError
  ObjLoad,   // ObjLoadError
};

// An error enumeration: a value with its family, its variant and its display text.
template <class E>
concept ErrorEnumeration = requires(const E& e) {
  { E::kDomain } -> std::convertible_to<ErrorDomain>;
  e.kind();
  std::string(e.display());
};

// The one error value every fallible operation returns. It holds exactly one underlying error
// and shows only that error's display text: no causes, no locations. An error of a file or
// folder may also name its path, which the display text leaves out (the driver says where a
// run failed on a line of its own).
class ErrorReport {
 public:
  // A free-form message error.
  static ErrorReport message(std::string text) {
    return ErrorReport(ErrorDomain::Message, 0, std::move(text));
  }

  // A platform I/O error; its display text is the operating system's message.
  static ErrorReport io(std::error_code ec) {
    return ErrorReport(ErrorDomain::Io, ec.value(), ec.message());
  }

  // A platform I/O error of `path`.
  static ErrorReport io(std::error_code ec, std::filesystem::path path) {
    return io(ec).with_path(std::move(path));
  }

  // Any of the error enumerations converts implicitly, as propagation does.
  template <ErrorEnumeration E>
  ErrorReport(const E& e)  // NOLINT(google-explicit-constructor)
      : domain_(E::kDomain), code_(static_cast<int>(e.kind())), text_(e.display()) {}

  ErrorDomain domain() const { return domain_; }

  // The variant number within the domain (the enumeration's order), or the errno for Io.
  int code() const { return code_; }

  // True when this report holds the given enumeration variant, e.g.
  // report.is(ParserError::Kind::IncompleteFile).
  template <class Kind>
  bool is(Kind kind) const {
    return domain_ == domain_of(kind) && code_ == static_cast<int>(kind);
  }

  const std::string& display() const { return text_; }

  // The file or folder the error concerns, when the raising site or a caller knew it.
  const std::optional<std::filesystem::path>& path() const { return path_; }

  // The same error naming `path` instead of any path named before: a caller that knows which
  // path matters to the user (a file rather than its temporary twin) names it last.
  ErrorReport with_path(std::filesystem::path path) && {
    path_ = std::move(path);
    return std::move(*this);
  }

  ErrorReport with_path(std::filesystem::path path) const& {
    return ErrorReport(*this).with_path(std::move(path));
  }

  // The same error, whatever path each names: the path is context, not the error.
  friend bool operator==(const ErrorReport& a, const ErrorReport& b) {
    return a.domain_ == b.domain_ && a.code_ == b.code_ && a.text_ == b.text_;
  }

 private:
  ErrorReport(ErrorDomain domain, int code, std::string text)
      : domain_(domain), code_(code), text_(std::move(text)) {}

  // Each enumeration's Kind declares its domain through an ADL-found function
  // `ErrorDomain domain_of(Kind)` next to it.
  ErrorDomain domain_;
  int code_;
  std::string text_;
  std::optional<std::filesystem::path> path_;
};

}  // namespace vantor::helper
