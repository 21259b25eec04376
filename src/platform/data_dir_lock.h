// One game per data folder. Two instances on the same folder (two windows, a window and a
// headless run) would interleave their saves, each overwriting the other's progress; the first
// holds an advisory lock on DIR/.lock for as long as it runs, and a second one is refused.
//
// The lock is flock(2) on an open descriptor, so the kernel releases it when the process ends
// however it ends (kill -9 included): a stale lock file never blocks the next start.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

class DataDirLock {
 public:
  static constexpr const char* kFileName = ".lock";

  // Takes the lock of [dataDir] (created if missing). Nullopt, with [error] set to the message
  // to show, when another process holds it ("another printer-idle is using DIR") or when the
  // lock file cannot be made.
  static std::optional<DataDirLock> TryAcquire(const std::filesystem::path& dataDir,
                                               std::string& error);

  DataDirLock(DataDirLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  DataDirLock& operator=(DataDirLock&& other) noexcept;
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;
  ~DataDirLock();

 private:
  explicit DataDirLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace platform
