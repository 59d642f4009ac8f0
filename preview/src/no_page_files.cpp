#include "preview/page_files.hpp"

namespace vantor::preview {

// This build has no page: three.js was not installed when it was configured.
std::span<const PageFile> page_files() { return {}; }

}  // namespace vantor::preview
