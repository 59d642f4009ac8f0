#include "run_record.hpp"

#include <ostream>

#include "helper/quote.hpp"
#include "path_text.hpp"

namespace vantor {

vantor::helper::Result<void> RunRecord::skip(const FailureSource& source,
                                             const vantor::helper::ErrorReport& error) {
  VANTOR_TRY(const std::string path, path_text(source.file));
  errors << "Skipped " << path;
  if (!source.object_name.empty()) errors << " (" << source.object_name << ')';
  errors << ": " << vantor::helper::quote_text(error.display()) << '\n';
  ++skipped;
  return {};
}

}  // namespace vantor
