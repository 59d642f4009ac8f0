/*
 * Turns the file names of each folder into one compact line of JSON.
 */
#include "preview/file_list.hpp"

#include <nlohmann/json.hpp>

namespace vantor::preview {

std::string file_list_text(const std::vector<std::vector<std::string>>& files_per_folder) {
  // Starting from an array, not null, makes empty input print as [].
  nlohmann::json folders = nlohmann::json::array();
  for (const std::vector<std::string>& files : files_per_folder) folders.push_back(files);
  return nlohmann::json{{"featurefiles", std::move(folders)}}.dump();
}

}  // namespace vantor::preview
