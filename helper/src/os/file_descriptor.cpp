#include "helper/file_descriptor.hpp"

#include <system_error>

namespace vantor::helper {

ErrorReport errno_error(int error) {
  return ErrorReport::io(std::error_code(error, std::generic_category()));
}

}  // namespace vantor::helper
