/*
 * Hands out output files in one folder, found again by the requested base and extension, and keeps
 * the number of open ones bounded. open_file creates, returns or reopens a file; when too many are
 * open it first closes some, and an error from such a close is held until close() reports it.
 * Closed and failed files stay listed, so a later request meets the same entry. Formatted point
 * texts are kept here too, for writers to share.
 */
#include "writers/writer_context.hpp"

#include <algorithm>

#include "helper/file.hpp"
#include "helper/log.hpp"
#include "helper/unreachable.hpp"
#include "writer_helper/point_texts.hpp"
#include "writers/writer_error.hpp"

namespace vantor::writers {
namespace {

constexpr const char* kTarget = "orvela_writers";

}  // namespace

// The buffer is raised to the minimum because the item writers reserve up to kMinBufferBytes for a
// single item.
WriterContext::WriterContext(std::filesystem::path output_folder, std::size_t buffer_bytes)
    : output_folder_(std::move(output_folder)),
      buffer_bytes_(std::max(buffer_bytes, OutputFile::kMinBufferBytes)) {}

WriterContext& WriterContext::operator=(WriterContext&& other) noexcept {
  if (this != &other) {
    // Our own files are closed before their entries are replaced; errors from this are dropped.
    close_quietly();
    open_files_ = other.open_files_;
    files_ = std::move(other.files_);
    index_ = std::move(other.index_);
    output_folder_ = std::move(other.output_folder_);
    buffer_bytes_ = other.buffer_bytes_;
    deferred_error_ = std::move(other.deferred_error_);
    pool_ = other.pool_;
    share_point_texts_ = other.share_point_texts_;
    point_texts_ = std::move(other.point_texts_);
    // The files now belong to this object, so the source must not go on counting them.
    other.open_files_ = 0;
  }
  return *this;
}

// Errors are lost here: call close() first to learn of them.
WriterContext::~WriterContext() { close_quietly(); }

// Null tells the caller to format the points itself. A list is recognised by address and length,
// not by content, so it must stay in place and unchanged while its texts are shared.
const writer_helper::PointTexts* WriterContext::point_texts(
    std::span<const vantor::geometry::Point> points) {
  if (!share_point_texts_ || points.empty()) return nullptr;
  // Bounded over all lists of the object, not per list: an object of many parts keeps no more.
  std::size_t shared = 0;
  for (const auto& texts : point_texts_) {
    if (texts->points() == points.data() && texts->size() == points.size()) return texts.get();
    shared += texts->size();
  }
  // With a limit of 100 points and 60 already kept, a list of 40 is accepted and one of 50 is not.
  // Lists already kept were found above, whatever the total.
  if (shared + points.size() > writer_helper::PointTexts::kMaxPoints) return nullptr;
  point_texts_.push_back(std::make_unique<writer_helper::PointTexts>(points, pool_));
  return point_texts_.back().get();
}

void WriterContext::close_quietly() {
  for (auto& file : files_) {
    if (file->state() == OutputFile::State::Open) (void)file->close();
  }
  open_files_ = 0;
}

// The count drops even when closing fails, and only the first error is kept.
void WriterContext::close_one(OutputFile& file) {
  auto closed = file.close();
  --open_files_;
  if (!closed && !deferred_error_) deferred_error_ = std::move(closed).error();
}

vantor::helper::Result<OutputFile*> WriterContext::open_file(std::string_view base,
                                                             std::string_view extension) {
  // Tested before opening, so kMaxOpenFiles + 1 files can be open at once. The requested file may
  // itself be closed here; the Closed case below then reopens it.
  if (open_files_ > kMaxOpenFiles) {
    VANTOR_WARN(kTarget, "Too many open files detected open_files=" << open_files_);
    close_open_files();
  }

  std::string key;
  key.reserve(base.size() + extension.size());
  key.append(base).append(extension);
  auto found = index_.find(key);
  if (found == index_.end()) {
    auto file = std::unique_ptr<OutputFile>(new OutputFile(buffer_bytes_));
    auto path =
        vantor::helper::file::unique_file_path(output_folder_, std::nullopt, base, extension);
    if (!path) {
      file->state_ = OutputFile::State::Failed;
      file->failure_ = std::move(path).error();
    } else {
      file->name_ = path->filename().string();
      if (auto opened = file->open(path->string(), false); opened) {
        ++open_files_;
      } else {
        file->state_ = OutputFile::State::Failed;
        file->name_.clear();
        file->failure_ = std::move(opened).error();
      }
    }
    // Failed entries are stored as well, so asking again returns the same error without another
    // attempt.
    files_.push_back(std::move(file));
    // The index holds positions in files_, so entries must not be removed or reordered.
    found = index_.emplace(std::move(key), files_.size() - 1).first;
  }

  OutputFile& file = *files_[found->second];
  switch (file.state()) {
    case OutputFile::State::Open:
      return &file;
    case OutputFile::State::Closed: {
      VANTOR_WARN(kTarget, "Reopen already closed file file=" << file.name());
      VANTOR_TRY_VOID(file.open((output_folder_ / file.name()).string(), true));
      ++open_files_;
      return &file;
    }
    case OutputFile::State::Failed: {
      const vantor::helper::ErrorReport& stored = *file.failure_;
      if (stored.domain() == vantor::helper::ErrorDomain::Writer) {
        if (!stored.is(WriterError::Kind::InvalidFilename) &&
            !stored.is(WriterError::Kind::UnknownError)) {
          VANTOR_ERROR(kTarget, "Hit unexpected error error=" << stored.display());
        }
        return stored;
      }
      VANTOR_ERROR(kTarget, "Hit unexpected error error=" << stored.display());
      // Errors from outside the writers gain a prefix, and the output folder as path if they carry
      // none.
      return vantor::helper::ErrorReport::message("Namegen error: " + stored.display())
          .with_path(stored.path().value_or(output_folder_));
    }
  }
  vantor::helper::unreachable("every file state is handled above");
}

// Closes in order of creation and stops once the count is down to kOpenFilesAfterClosing.
void WriterContext::close_open_files() {
  VANTOR_DEBUG(kTarget, "close_open_files");
  for (auto& file : files_) {
    if (file->state() != OutputFile::State::Open) continue;
    close_one(*file);
    if (open_files_ <= kOpenFilesAfterClosing) break;
  }
}

vantor::helper::Result<void> WriterContext::close() {
  for (auto& file : files_) {
    if (file->state() == OutputFile::State::Open) close_one(*file);
  }
  if (deferred_error_) {
    // Handed over once: a second close() with no new failure succeeds.
    vantor::helper::ErrorReport error = std::move(*deferred_error_);
    deferred_error_.reset();
    return error;
  }
  return {};
}

}  // namespace vantor::writers
