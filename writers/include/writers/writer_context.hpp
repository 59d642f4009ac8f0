#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "geometry/primitives.hpp"
#include "helper/error_report.hpp"
#include "helper/result.hpp"
#include "helper/thread_pool.hpp"
#include "writers/output_file.hpp"

namespace vantor::writers {

namespace writer_helper {
class PointTexts;
}

// Names, opens, keeps and closes the output files of one output folder. One context serves the
// writers of one converted object; the caller ends it with close() after the last writer so
// that a failed flush or close is reported instead of leaving a truncated file behind.
class WriterContext {
 public:
  // A request that finds more than this many open files first closes the oldest ones ...
  static constexpr std::size_t kMaxOpenFiles = 255;
  // ... until no more than this many remain open.
  static constexpr std::size_t kOpenFilesAfterClosing = 128;

  // A context with no files for `output_folder` (created when the first file is named); each
  // open file buffers `buffer_bytes` (at least OutputFile::kMinBufferBytes).
  explicit WriterContext(std::filesystem::path output_folder,
                         std::size_t buffer_bytes = OutputFile::kDefaultBufferBytes);
  WriterContext(WriterContext&&) noexcept = default;
  WriterContext& operator=(WriterContext&&) noexcept;
  WriterContext(const WriterContext&) = delete;
  WriterContext& operator=(const WriterContext&) = delete;
  // Last resort for a context that was not closed (a writer failed): flushes and closes its
  // files, ignoring errors.
  ~WriterContext();

  // The open file for `base` + `extension` (key "Faultusda" for Fault, usda): created under a
  // fresh name from unique_file_path on first request, reopened for appending when it was
  // closed. Fails with the naming/creation error ("Namegen error: ..." unless it is a
  // WriterError) on this and every later request for the key, or with the I/O error of a
  // failed reopening (the entry then stays Closed).
  vantor::helper::Result<OutputFile*> open_file(std::string_view base, std::string_view extension);

  // Flushes and closes open files, oldest first, until kOpenFilesAfterClosing or fewer are open.
  // An I/O error met here is kept and returned by close().
  void close_open_files();

  // Flushes and closes every open file. Returns the first I/O error of any write, flush or close
  // of this context's files; the context stays usable (a later request reopens for appending).
  vantor::helper::Result<void> close();

  std::size_t open_files() const { return open_files_; }

  // Threads the writers may format large outputs on; null (the default) formats in the
  // caller's thread. The bytes written are the same either way.
  vantor::helper::ThreadPool* pool() const { return pool_; }

  void set_pool(vantor::helper::ThreadPool* pool) { pool_ = pool; }

  // Set when several writers write this object: the texts of the points they all write are then
  // formatted once (up to PointTexts::kMaxPoints points in all) and kept until the context ends.
  void share_point_texts(bool share) { share_point_texts_ = share; }

  // The shared texts of `points`, formatted on the first request for them; null when texts are
  // not shared or the list is too long. Called by a writer's own thread, not its pool tasks.
  const writer_helper::PointTexts* point_texts(std::span<const vantor::geometry::Point> points);

  const std::filesystem::path& output_folder() const { return output_folder_; }

  // Every named file, in the order of first request.
  const std::vector<std::unique_ptr<OutputFile>>& files() const { return files_; }

 private:
  void close_quietly();
  void close_one(OutputFile& file);

  std::size_t open_files_ = 0;
  std::vector<std::unique_ptr<OutputFile>> files_;
  std::unordered_map<std::string, std::size_t> index_;  // key -> position in files_
  std::filesystem::path output_folder_;
  std::size_t buffer_bytes_;
  std::optional<vantor::helper::ErrorReport> deferred_error_;
  vantor::helper::ThreadPool* pool_ = nullptr;
  bool share_point_texts_ = false;
  std::vector<std::unique_ptr<writer_helper::PointTexts>> point_texts_;
};

}  // namespace vantor::writers
