/*
 * Writes the contents to a temporary file and renames it over the target, so that a reader finds
 * either the old contents or the new, and a failure before the rename leaves the old ones in
 * place.
 */
#include "replace_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "helper/file_descriptor.hpp"

namespace vantor::platform {

helper::Result<void> replace_file(const std::filesystem::path& target, std::string_view contents) {
  std::filesystem::path temporary = target;
  // Kept in the target's folder because a rename cannot cross file systems.
  temporary.replace_filename("." + target.filename().native() + "." + std::to_string(::getpid()) +
                             ".tmp");
  VANTOR_TRY(helper::FileDescriptor file,
             helper::open_descriptor(temporary, O_WRONLY | O_CREAT | O_TRUNC, 0644));
  helper::Result<void> written = helper::write_all(file.get(), contents);
  // Flushed before the rename, or a crash could leave the target's name on incomplete contents.
  if (written && ::fsync(file.get()) != 0) written = helper::errno_error(errno);
  if (written) written = file.close();
  if (written && ::rename(temporary.c_str(), target.c_str()) != 0) {
    written = helper::errno_error(errno);
  }
  if (!written) {
    file.reset();
    ::unlink(temporary.c_str());
    return written;
  }
  // The rename lives in the folder's entry list: without this it may not survive a crash.
  return helper::sync_folder(target.parent_path().empty() ? "." : target.parent_path());
}

}  // namespace vantor::platform
