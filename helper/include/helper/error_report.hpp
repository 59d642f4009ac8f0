#pragma once

#include <concepts>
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
// and shows only that error's display text: no causes, no locations.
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

  friend bool operator==(const ErrorReport&, const ErrorReport&) = default;

 private:
  ErrorReport(ErrorDomain domain, int code, std::string text)
      : domain_(domain), code_(code), text_(std::move(text)) {}

  // Each enumeration's Kind declares its domain through an ADL-found function
  // `ErrorDomain domain_of(Kind)` next to it.
  ErrorDomain domain_;
  int code_;
  std::string text_;
};

}  // namespace vantor::helper
