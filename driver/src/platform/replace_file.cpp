#include "platform/replace_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <system_error>

#include "helper/file_descriptor.hpp"

namespace vantor::platform {

helper::Result<void> replace_file(const std::filesystem::path& target, std::string_view contents) {
  std::filesystem::path temporary = target;
  std::string name = target.filename().string();
  name.insert(0, 1, '.');
  name += '.';
  name += std::to_string(::getpid());
  name += ".tmp";
  temporary.replace_filename(name);
  helper::Result<helper::FileDescriptor> opened =
      helper::open_descriptor(temporary, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The temporary file is ours: the error names the file asked for.
  if (!opened) return std::move(opened).error().with_path(target);
  helper::FileDescriptor file = std::move(opened).value();
  helper::Result<void> written = helper::write_all(file.get(), contents);
  if (written) written = helper::sync_descriptor(file.get());
  if (written) written = file.close();
  std::error_code ec;
  if (written) {
    // Replaces an existing target on Windows as well (MoveFileEx).
    std::filesystem::rename(temporary, target, ec);
    if (ec) written = helper::ErrorReport::io(ec);
  }
  if (!written) {
    file.reset();
    std::filesystem::remove(temporary, ec);
    return std::move(written).error().with_path(target);
  }
  // The rename lives in the folder's entry list: without this it may not survive a crash.
  return helper::sync_folder(target.parent_path().empty() ? "." : target.parent_path());
}

}  // namespace vantor::platform
