/*
 * Reads a side file that a model names, either through a descriptor or from bytes already in
 * memory. Opening resolves the name, checks the file type on the open descriptor and fixes a
 * window that starts at the given offset. From then on positions count from the start of that
 * window, not from the start of the file. Sequential reading is a cursor laid over positioned
 * reading, which itself changes nothing in the object.
 */
#include "parsers/side_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

#include "helper/path_within.hpp"
#include "parsers/open_file.hpp"
#include "parsers/parser_error.hpp"

namespace vantor::parsers {

namespace {

using vantor::helper::ErrorReport;

ErrorReport beyond_end(std::uint64_t offset, const std::string& label, std::uint64_t size) {
  return ErrorReport::message("Offset " + std::to_string(offset) + " lies beyond the end of " +
                              label + " (" + std::to_string(size) + " bytes)");
}

}  // namespace

// Without a root the joined path is returned as it stands. Otherwise both paths are made absolute
// and canonical before they are compared, so that links and ".." components are followed first.
// weakly_canonical accepts a path whose tail does not exist, so a missing file is not reported
// here.
vantor::helper::Result<std::filesystem::path> SideFileFolder::resolve(std::string_view name) const {
  const std::filesystem::path joined = dir / std::filesystem::path(std::string(name));
  if (root.empty()) return joined;
  std::error_code ec;
  const std::filesystem::path path =
      std::filesystem::weakly_canonical(std::filesystem::absolute(joined, ec), ec);
  if (ec) return ErrorReport::io(ec, joined);
  const std::filesystem::path top =
      std::filesystem::weakly_canonical(std::filesystem::absolute(root, ec), ec);
  if (ec) return ErrorReport::io(ec, root);
  if (!vantor::helper::lies_within(path, top)) return ParserError::SideFileOutsideInput(name);
  return path;
}

vantor::helper::Result<SideFile> SideFile::open(const SideFileFolder& folder, std::string_view name,
                                                std::uint64_t offset) {
  VANTOR_TRY(const std::filesystem::path resolved, folder.resolve(name));
  VANTOR_TRY(const std::filesystem::path path, checked_path(folder.dir, name));
  // The resolved path is opened: what was checked is what is read. Non-blocking, so that a FIFO
  // swapped in after the check cannot hang the open; the type is checked again on the open
  // descriptor.
  SideFile file;
  vantor::helper::Result<vantor::helper::FileDescriptor> opened =
      vantor::helper::open_descriptor(resolved, O_RDONLY | O_NONBLOCK);
  // Named as the model names it, not as resolved.
  if (!opened) return std::move(opened).error().with_path(path);
  file.fd_ = std::move(opened).value();
  const int fd = file.fd_.get();
  file.label_ = path.string();

  struct stat st {};

  if (::fstat(fd, &st) != 0) return ErrorReport::io({errno, std::generic_category()}, path);
  if (!S_ISREG(st.st_mode)) {
    return ErrorReport(ParserError::InvalidFile(file.label_)).with_path(path);
  }
  const auto total = static_cast<std::uint64_t>(st.st_size);
  // An offset equal to the file size is accepted and leaves an empty window. With 100 bytes and
  // offset 40, size_ becomes 60.
  if (offset > total) return beyond_end(offset, file.label_, total);
  file.offset_ = offset;
  file.size_ = total - offset;
  return file;
}

vantor::helper::Result<SideFile> SideFile::from_memory(std::span<const std::uint8_t> bytes,
                                                       std::uint64_t offset, std::string label) {
  if (offset > bytes.size()) return beyond_end(offset, label, bytes.size());
  SideFile file;
  // memory_ is a view, so the caller's bytes must outlive the SideFile. The offset is cut off here
  // already, which is why the memory branch of read_at does not add offset_.
  file.memory_ = bytes.subspan(static_cast<std::size_t>(offset));
  file.size_ = file.memory_.size();
  file.label_ = std::move(label);
  return file;
}

vantor::helper::Result<std::size_t> SideFile::read(std::span<std::uint8_t> out) {
  VANTOR_TRY(const std::size_t got, read_at(out, position_));
  position_ += got;
  return got;
}

vantor::helper::Result<std::size_t> SideFile::read_at(std::span<std::uint8_t> out,
                                                      std::uint64_t at) const {
  if (at >= size_) return std::size_t{0};
  // Clamped to the window: with size_ 10, at 8 and room for 4 bytes, 2 are read. The check before
  // it keeps size_ - at from wrapping around.
  const std::size_t wanted =
      static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), size_ - at));
  if (!fd_.valid()) {
    std::copy_n(memory_.begin() + static_cast<std::ptrdiff_t>(at), wanted, out.begin());
    return wanted;
  }
  std::size_t got = 0;
  // One read may deliver fewer bytes than asked for, so the loop goes on until wanted is reached.
  // Zero bytes means the file now ends earlier than it did at fstat; the short count is then
  // returned without an error.
  while (got < wanted) {
    vantor::helper::Result<std::size_t> n = vantor::helper::read_at(
        fd_.get(), reinterpret_cast<char*>(out.data()) + got, wanted - got, offset_ + at + got);
    if (!n) return std::move(n).error().with_path(label_);
    if (*n == 0) break;
    got += *n;
  }
  return got;
}

}  // namespace vantor::parsers
