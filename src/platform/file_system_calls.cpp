/*
 * Passes file operations to the C library and leaves its return value and errno for the caller to
 * read. Current picks the table on every call, so an Install takes effect at the next lookup.
 */
#include "platform/file_system_calls.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

namespace platform {
namespace {
FileSystemCalls realCalls;
FileSystemCalls* installed = nullptr;
}  // namespace

int FileSystemCalls::Open(const char* path, int flags, mode_t mode) {
  return ::open(path, flags, mode);
}
int FileSystemCalls::MakeTemporary(char* pattern) {
  return ::mkstemp(pattern);
}
ssize_t FileSystemCalls::Read(int fd, void* buffer, size_t size) {
  return ::read(fd, buffer, size);
}
ssize_t FileSystemCalls::Write(int fd, const void* buffer, size_t size) {
  return ::write(fd, buffer, size);
}
int FileSystemCalls::Sync(int fd) {
  return ::fsync(fd);
}
int FileSystemCalls::Close(int fd) {
  return ::close(fd);
}
int FileSystemCalls::Rename(const char* from, const char* to) {
  return ::rename(from, to);
}
int FileSystemCalls::Unlink(const char* path) {
  return ::unlink(path);
}
int FileSystemCalls::SyncDirectory(const char* path) {
  int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  int rc = ::fsync(fd);
  // close may overwrite errno, so the value fsync left is put back for a caller that sees -1.
  int err = errno;
  ::close(fd);
  errno = err;
  return rc;
}

FileSystemCalls& FileSystemCalls::Current() {
  return installed ? *installed : realCalls;
}

// A null result means the real calls were in use; passing it back later restores them.
FileSystemCalls* FileSystemCalls::Install(FileSystemCalls* calls) {
  FileSystemCalls* previous = installed;
  installed = calls;
  return previous;
}

}  // namespace platform
