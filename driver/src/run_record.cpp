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

vantor::helper::Result<std::string> no_geometry_line(const std::filesystem::path& file,
                                                     std::string_view object, EmptyObject fate) {
  VANTOR_TRY(const std::string path, path_text(file));
  return "No geometry in " + path + " (" + std::string(object) + ")" +
         (fate == EmptyObject::Left ? ", not converted\n" : ", written empty\n");
}

void RunRecord::leave_uncoloured(const std::string& reason) {
  for (auto& [text, count] : left_uncoloured) {
    if (text == reason) {
      ++count;
      return;
    }
  }
  left_uncoloured.emplace_back(reason, 1);
}

std::string RunRecord::uncoloured_line() const {
  std::int64_t left = 0;
  for (const auto& entry : left_uncoloured) left += entry.second;
  if (left == 0) return {};
  std::string line = "Not colored: " + std::to_string(left) + " of " +
                     std::to_string(left + coloured) +
                     (left + coloured == 1 ? " object (" : " objects (");
  bool first = true;
  for (const auto& [text, count] : left_uncoloured) {
    line += first ? "" : ", ";
    first = false;
    line += std::to_string(count) + ' ' + text;
  }
  line += ")\n";
  return line;
}

}  // namespace vantor
