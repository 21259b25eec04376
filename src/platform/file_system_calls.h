// The system calls behind the Files layer, gathered in one table so a test can make any one of
// them fail (the Nth open, write, fsync, rename, read, directory sync or temporary file) and
// check that the game survives it: no LD_PRELOAD, no mock of the C library. The installed table
// is process-wide and used from the main thread only, like Files itself.
//
// Each call has the C library's contract: -1 with errno set on failure.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace platform {

class FileSystemCalls {
 public:
  virtual ~FileSystemCalls() = default;
  virtual int Open(const char* path, int flags, mode_t mode);
  virtual int MakeTemporary(char* pattern);  // mkstemp(3)
  virtual ssize_t Read(int fd, void* buffer, size_t size);
  virtual ssize_t Write(int fd, const void* buffer, size_t size);
  virtual int Sync(int fd);  // fsync(2)
  virtual int Close(int fd);
  virtual int Rename(const char* from, const char* to);
  virtual int Unlink(const char* path);
  // Opens, syncs and closes the directory, so a rename inside it survives a power cut.
  virtual int SyncDirectory(const char* path);

  // The table in use: the real calls unless a test installed another.
  static FileSystemCalls& Current();
  // Installs [calls] (not owned; null restores the real calls) and returns the previous table.
  static FileSystemCalls* Install(FileSystemCalls* calls);
};

}  // namespace platform
