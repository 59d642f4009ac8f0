#pragma once

#include <string>
#include <vector>

namespace vantor::preview {

// The text of the page's files.json: {"featurefiles":[[<names>],…]}, entry n listing the files
// written into featurefiles/0/<n>/ in their order of writing. The page cannot list a folder
// over HTTP, and a folder may also hold files of an earlier run. Names must be valid UTF-8
// (the writers' names are).
std::string file_list_text(const std::vector<std::vector<std::string>>& files_per_folder);

}  // namespace vantor::preview
