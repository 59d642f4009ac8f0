/*
 * Turns each platform into its command-line word and back; the reverse lookup compares against the
 * forward switch, so each word is matched exactly as printed.
 */
#include "args.hpp"

namespace vantor {

std::string_view target_platform_text(TargetPlatform platform) {
  switch (platform) {
    case TargetPlatform::Android:
      return "android";
    case TargetPlatform::Ios:
      return "ios";
    case TargetPlatform::Both:
      return "both";
  }
  return "both";
}

std::optional<TargetPlatform> target_platform_from_text(std::string_view text) {
  for (TargetPlatform platform : kTargetPlatforms) {
    if (text == target_platform_text(platform)) return platform;
  }
  return std::nullopt;
}

}  // namespace vantor
