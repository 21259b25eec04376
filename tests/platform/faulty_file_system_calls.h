// A FileSystemCalls table that fails one chosen call: the Nth failure point (open, temporary
// file, read, write, fsync, close, rename, directory sync) after installation fails with the
// chosen errno, every other call goes to the real system. Tests walk N over every call an
// operation makes. Unlink is not a failure point: it only runs to clean up after one.
#pragma once

#include "platform/file_system_calls.h"

#include <cerrno>
#include <string>
#include <vector>

namespace platform_test {

class FaultyFileSystemCalls : public platform::FileSystemCalls {
 public:
  FaultyFileSystemCalls() : previous_(Install(this)) {}
  ~FaultyFileSystemCalls() override { Install(previous_); }
  FaultyFileSystemCalls(const FaultyFileSystemCalls&) = delete;
  FaultyFileSystemCalls& operator=(const FaultyFileSystemCalls&) = delete;

  // Fails call number [n] (1-based, counted from now) with [error]; 0 fails none.
  void FailAt(int n, int error) {
    failAt_ = n;
    error_ = error;
    calls_.clear();
    failed_.clear();
  }
  // The failure points seen since FailAt, by name ("open", "write", ...).
  const std::vector<std::string>& Calls() const { return calls_; }
  // The name of the call that was failed, or empty.
  const std::string& Failed() const { return failed_; }

  int Open(const char* path, int flags, mode_t mode) override {
    return Fail("open") ? -1 : FileSystemCalls::Open(path, flags, mode);
  }
  int MakeTemporary(char* pattern) override {
    return Fail("temporary file") ? -1 : FileSystemCalls::MakeTemporary(pattern);
  }
  ssize_t Read(int fd, void* buffer, size_t size) override {
    return Fail("read") ? -1 : FileSystemCalls::Read(fd, buffer, size);
  }
  ssize_t Write(int fd, const void* buffer, size_t size) override {
    return Fail("write") ? -1 : FileSystemCalls::Write(fd, buffer, size);
  }
  int Sync(int fd) override { return Fail("fsync") ? -1 : FileSystemCalls::Sync(fd); }
  int Close(int fd) override {
    // A failed close still releases the descriptor, as on Linux.
    if (Fail("close")) {
      FileSystemCalls::Close(fd);
      return -1;
    }
    return FileSystemCalls::Close(fd);
  }
  int Rename(const char* from, const char* to) override {
    return Fail("rename") ? -1 : FileSystemCalls::Rename(from, to);
  }
  int SyncDirectory(const char* path) override {
    return Fail("directory sync") ? -1 : FileSystemCalls::SyncDirectory(path);
  }

 private:
  bool Fail(const char* what) {
    calls_.push_back(what);
    if (static_cast<int>(calls_.size()) != failAt_) return false;
    failed_ = what;
    errno = error_;
    return true;
  }

  platform::FileSystemCalls* previous_;
  int failAt_ = 0;
  int error_ = EIO;
  std::vector<std::string> calls_;
  std::string failed_;
};

}  // namespace platform_test
