#pragma once

#include <cassert>
#include <utility>
#include <variant>

#include "helper/error_report.hpp"

namespace vantor::helper {

// A value or the ErrorReport that prevented it. Member names follow std::expected so that a
// later switch to it is a rename.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}  // NOLINT

  Result(ErrorReport error) : v_(std::in_place_index<1>, std::move(error)) {}  // NOLINT

  template <class E>

  requires(!std::is_same_v<std::remove_cvref_t<E>, ErrorReport> && !std::is_convertible_v<E, T> &&
           std::is_convertible_v<E, ErrorReport>) Result(const E& e)
      : v_(std::in_place_index<1>, ErrorReport(e)) {}  // NOLINT

  bool has_value() const { return v_.index() == 0; }

  explicit operator bool() const { return has_value(); }

  T& value() & { return std::get<0>(v_); }

  const T& value() const& { return std::get<0>(v_); }

  T&& value() && { return std::get<0>(std::move(v_)); }

  T& operator*() & { return value(); }

  const T& operator*() const& { return value(); }

  T&& operator*() && { return std::move(*this).value(); }

  T* operator->() { return &value(); }

  const T* operator->() const { return &value(); }

  const ErrorReport& error() const& { return std::get<1>(v_); }

  ErrorReport&& error() && { return std::get<1>(std::move(v_)); }

 private:
  std::variant<T, ErrorReport> v_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;

  Result(ErrorReport error) : error_(std::move(error)), failed_(true) {}  // NOLINT

  template <class E>

  requires(!std::is_same_v<std::remove_cvref_t<E>, ErrorReport> &&
           std::is_convertible_v<E, ErrorReport>) Result(const E& e)
      : error_(ErrorReport(e)), failed_(true) {}  // NOLINT

  bool has_value() const { return !failed_; }

  explicit operator bool() const { return has_value(); }

  void value() const { assert(!failed_); }

  const ErrorReport& error() const& { return error_; }

  ErrorReport&& error() && { return std::move(error_); }

 private:
  ErrorReport error_ = ErrorReport::message({});
  bool failed_ = false;
};

}  // namespace vantor::helper

#define VANTOR_CONCAT_INNER_(a, b) a##b
#define VANTOR_CONCAT_(a, b) VANTOR_CONCAT_INNER_(a, b)

// Propagates a failed Result out of the enclosing function (which returns a Result).
#define VANTOR_TRY_VOID(expr)                          \
  do {                                                 \
    if (auto vantor_try_r_ = (expr); !vantor_try_r_) { \
      return std::move(vantor_try_r_).error();         \
    }                                                  \
  } while (0)

// VANTOR_TRY(auto x, f()); binds the value of f() to x or returns its error.
#define VANTOR_TRY(lhs, expr) VANTOR_TRY_IMPL_(VANTOR_CONCAT_(vantor_try_, __LINE__), lhs, expr)
#define VANTOR_TRY_IMPL_(tmp, lhs, expr)   \
  auto tmp = (expr);                       \
  if (!tmp) return std::move(tmp).error(); \
  lhs = std::move(*tmp)
