/*
 * Guards a data folder with a non-blocking exclusive flock whose lifetime is that of one
 * descriptor. TryAcquire opens and locks the file, then hands the descriptor to a DataDirLock;
 * moving passes it on and leaves -1 behind, so just one object closes it.
 */
#include "platform/data_dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace platform {

std::optional<DataDirLock> DataDirLock::TryAcquire(const std::filesystem::path& dataDir,
                                                   std::string& error) {
  std::error_code ec;
  // A failure here is not reported by itself; it surfaces when the open below fails.
  std::filesystem::create_directories(dataDir, ec);
  std::filesystem::path file = dataDir / kFileName;
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot open the lock file " + file.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    // Saved first, because close may overwrite errno.
    int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK)
      error = "another printer-idle is using " + dataDir.string();
    else
      error = "cannot lock " + file.string() + ": " + std::strerror(err);
    return std::nullopt;
  }
  return DataDirLock(fd);
}

DataDirLock& DataDirLock::operator=(DataDirLock&& other) noexcept {
  if (this != &other) {
    // Gives up the lock already held before taking over the other one.
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

DataDirLock::~DataDirLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
}

}  // namespace platform
