/*
 * Factories that pair an error kind with its finished message. The string views are copied into
 * the text, so the arguments need not outlive the call; the thread failure takes none because its
 * message is fixed.
 */
#include "helper/helper_error.hpp"

namespace vantor::helper {

HelperError HelperError::NoValidFilenameFound(std::string_view base_path, std::string_view name) {
  std::string text = "No valid filename for path '";
  text.append(base_path).append("' and file `").append(name).append("` found");
  return HelperError(Kind::NoValidFilenameFound, std::move(text));
}

HelperError HelperError::ThreadFailed() {
  return HelperError(Kind::ThreadFailed, "A thread panicked while holding a lock");
}

HelperError HelperError::InvalidArgument(std::string_view argument, std::string_view value) {
  std::string text = "Argument '";
  text.append(argument).append("' has value '").append(value).append("' which is not supported");
  return HelperError(Kind::InvalidArgument, std::move(text));
}

}  // namespace vantor::helper
