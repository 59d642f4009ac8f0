/*
 * Checks how error reports print, compare and carry a path, and how Result hands values and errors
 * to its caller. The reports are built from a HelperError, a plain message or a system error code;
 * half() and quarter() are small functions that make a Result pass through two calls.
 */
#include "helper/error_report.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include "helper/helper_error.hpp"
#include "helper/result.hpp"

namespace {

using namespace vantor::helper;

TEST(ErrorReport, HelperErrorTexts) {
  EXPECT_EQ(ErrorReport(HelperError::NoValidFilenameFound("/out", "Fault")).display(),
            "No valid filename for path '/out' and file `Fault` found");
  EXPECT_EQ(ErrorReport(HelperError::ThreadFailed()).display(),
            "A thread panicked while holding a lock");
  EXPECT_EQ(ErrorReport(HelperError::InvalidArgument("mode", "x")).display(),
            "Argument 'mode' has value 'x' which is not supported");
}

TEST(ErrorReport, KnowsItsVariant) {
  const ErrorReport r = HelperError::ThreadFailed();
  EXPECT_TRUE(r.is(HelperError::Kind::ThreadFailed));
  EXPECT_FALSE(r.is(HelperError::Kind::InvalidArgument));
  EXPECT_EQ(r.domain(), ErrorDomain::Helper);
  EXPECT_EQ(ErrorReport::message("free text").domain(), ErrorDomain::Message);
  // An empty message is allowed and prints as nothing.
  EXPECT_EQ(ErrorReport::message("").display(), "");
}

TEST(ErrorReport, NamesAPathOutsideItsText) {
  const ErrorReport bare = ErrorReport::io(std::make_error_code(std::errc::permission_denied));
  EXPECT_FALSE(bare.path());
  const ErrorReport named =
      ErrorReport::io(std::make_error_code(std::errc::permission_denied), "in/Layer/a.ts");
  EXPECT_EQ(named.path(), std::filesystem::path("in/Layer/a.ts"));
  // The path takes no part in the text or in equality, so code that prints a report must add the
  // path itself.
  EXPECT_EQ(named.display(), bare.display());
  EXPECT_EQ(named, bare);
  // A caller that knows the path that matters names it last.
  const ErrorReport renamed = named.with_path("out/api/features");
  EXPECT_EQ(renamed.path(), std::filesystem::path("out/api/features"));
  EXPECT_EQ(named.path(), std::filesystem::path("in/Layer/a.ts"));
  // Adding a path keeps the kind of the error.
  const ErrorReport helper = ErrorReport(HelperError::ThreadFailed()).with_path("out");
  EXPECT_TRUE(helper.is(HelperError::Kind::ThreadFailed));
  EXPECT_EQ(helper.path(), std::filesystem::path("out"));
}

Result<int> half(int x) {
  if (x % 2 != 0) return ErrorReport::message("odd");
  return x / 2;
}

Result<int> quarter(int x) {
  VANTOR_TRY(int h, half(x));
  return half(h);
}

TEST(Result, PropagatesErrors) {
  // 8 halves to 4, then to 2.
  EXPECT_EQ(*quarter(8), 2);
  // 6 halves to 3, and the second call fails on 3.
  EXPECT_EQ(quarter(6).error().display(), "odd");
  // A Result<void> made without an error counts as success.
  Result<void> ok;
  EXPECT_TRUE(ok.has_value());
  Result<void> failed = HelperError::ThreadFailed();
  EXPECT_FALSE(failed);
}

}  // namespace
