/*
 * Maps POSIX errno values to the runtime's Windows-style WinCode values. Several errno values fold
 * into one code, and 0 maps to success.
 */
#include <cerrno>

#include "runtime/os/posix/posix_internal.h"

namespace os::posix {

WinCode from_errno(int error) {
  switch (error) {
    case 0:
      return code::ok;
    case ENOENT:
      return code::file_not_found;
    case ENOTDIR:
      return code::path_not_found;
    case EACCES:
    case EPERM:
    case EROFS:
    // Opening a folder as a file is reported as access denied.
    case EISDIR:
      return code::access_denied;
    case EMFILE:
    case ENFILE:
      return code::too_many_open_files;
    case EBADF:
      return code::invalid_handle;
    case ENOMEM:
      return code::not_enough_memory;
    case EBUSY:
    case ETXTBSY:
      return code::sharing_violation;
    case EAGAIN:
    case EDEADLK:
      return code::lock_violation;
    case EEXIST:
      return code::already_exists;
    case EINVAL:
      return code::invalid_parameter;
    case ENOSPC:
    case EDQUOT:
      return code::disk_full;
    case ENOTEMPTY:
      return code::dir_not_empty;
    case ENAMETOOLONG:
      return code::filename_too_long;
    case EFBIG:
    case EOVERFLOW:
      return code::file_too_large;
    case EIO:
      return code::io_device;
    // A loop of links, or a link met where O_NOFOLLOW forbids one, counts as a name that cannot be
    // resolved.
    case ELOOP:
      return code::cant_resolve_filename;
    default:
      return code::gen_failure;  // never 0, 2 or 3: nothing unknown counts as "gone"
  }
}

}  // namespace os::posix
