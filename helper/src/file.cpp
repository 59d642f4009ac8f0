#include "helper/file.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <variant>

#include "helper/helper_error.hpp"
#include "helper/log.hpp"
#include "helper/utf8.hpp"

namespace vantor::helper::file {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kCandidatesPerSearch = 1000000;

bool is_allowed(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '-' || c == '.' || c == '@' || c == '[' || c == ']' || c == '_';
}

// The unsanitised name for counter k: the name itself for 0, else name_k.
std::string candidate_name(std::string_view name, std::uint64_t k) {
  std::string s(name);
  if (k != 0) s.append("_").append(std::to_string(k));
  return s;
}

fs::path candidate_path(const fs::path& folder, std::string_view name, std::string_view extension,
                        std::uint64_t k) {
  std::string file_name = sanitize_file_name(candidate_name(name, k));
  if (!extension.empty()) file_name.append(".").append(extension);
  return folder / file_name;
}

bool path_taken(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// First k in [start, start + one million) whose candidate does not exist.
Result<std::uint64_t> counter_search(const fs::path& folder, std::string_view name,
                                     std::string_view extension, std::uint64_t start) {
  for (std::uint64_t k = start; k < start + kCandidatesPerSearch; ++k) {
    if (!path_taken(candidate_path(folder, name, extension, k))) return k;
  }
  return HelperError::NoValidFilenameFound(folder.string(), name);
}

// Process-wide: the next counter per (folder, stem), or the error every later request gets.
// Names can only collide within one folder, so the file-system calls of a request run under
// the lock of its folder (one of a fixed set, chosen by the folder's hash) and the map's lock
// is only held to read or update an entry: threads writing different folders never wait for
// each other's file-system calls.
using Entry = std::variant<std::uint64_t, ErrorReport>;

struct Registry {
  std::mutex lock;
  std::map<fs::path, Entry> entries;
  static constexpr std::size_t kFolderLocks = 64;
  std::array<std::mutex, kFolderLocks> folder_locks;

  std::mutex& folder_lock(const fs::path& folder) {
    // Equal paths hash equally, however they are spelled.
    return folder_locks[fs::hash_value(folder) % kFolderLocks];
  }
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

std::string sanitize_file_name(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (is_allowed(c)) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    out.push_back('_');
    // A multi-byte character is one character; so is each maximal ill-formed run.
    const Utf8Char ch = decode_utf8(name.substr(i));
    i += ch.length > 0 ? ch.length : ch.invalid_length;
  }
  return out;
}

Result<fs::path> unique_file_path(const fs::path& base, const std::optional<std::string>& subfolder,
                                  std::string_view name, std::string_view extension) {
  const fs::path folder = subfolder ? base / sanitize_file_name(*subfolder) : base;
  const std::string stem = sanitize_file_name(name);

  Registry& reg = registry();
  const std::lock_guard<std::mutex> folder_guard(reg.folder_lock(folder));

  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return ErrorReport::io(ec, folder);

  const fs::path key = folder / stem;
  // Only this thread changes the entries of this folder while it holds the folder's lock.
  auto stored = [&] {
    const std::lock_guard<std::mutex> guard(reg.lock);
    auto it = reg.entries.find(key);
    return it == reg.entries.end() ? std::optional<Entry>() : std::optional<Entry>(it->second);
  };
  auto store = [&](Entry value) {
    const std::lock_guard<std::mutex> guard(reg.lock);
    reg.entries.insert_or_assign(key, std::move(value));
  };
  auto entry = stored();
  // A counter found by searching just now needs no second look at its file.
  const bool searched = !entry;
  if (!entry) {
    auto first = counter_search(folder, name, extension, 0);
    if (first) {
      entry.emplace(*first);
    } else {
      entry.emplace(first.error());
    }
    store(*entry);
  }
  if (const auto* error = std::get_if<ErrorReport>(&*entry)) return *error;

  const std::uint64_t c = std::get<std::uint64_t>(*entry);
  store(c + 1);
  fs::path chosen = candidate_path(folder, name, extension, c);
  if (!searched && path_taken(chosen)) {
    // Someone created it since the last search: search again from the stored counter.
    auto next = counter_search(folder, name, extension, c + 1);
    if (!next) return std::move(next).error();
    store(*next + 1);
    chosen = candidate_path(folder, name, extension, *next);
  }
  VANTOR_TRACE("orvela_helper::file", "New filepath " << chosen.string());
  return chosen;
}

void forget_file_paths(const fs::path& folder) {
  Registry& reg = registry();
  const std::lock_guard<std::mutex> guard(reg.lock);
  // Paths compare element by element, so everything below `folder` follows it in the map.
  auto it = reg.entries.lower_bound(folder);
  while (it != reg.entries.end()) {
    const auto [end, unused] =
        std::mismatch(folder.begin(), folder.end(), it->first.begin(), it->first.end());
    if (end != folder.end()) break;
    it = reg.entries.erase(it);
  }
}

}  // namespace vantor::helper::file
