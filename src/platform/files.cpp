// Whole-file access for the data directory and the shipped resources. Writes are atomic: a
// crash or a full disk mid-save must leave the previous save readable, so the bytes go to a
// temporary file beside the target, are synced, and replace the target with one rename.
#include "platform/files.h"

#include "platform/file_system_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace platform {
namespace fs = std::filesystem;
namespace {

// Takes the error number by value, so building the string cannot change it before strerror reads
// it.
std::string Describe(const char* what, const fs::path& path, int err) {
  return std::string(what) + " " + path.string() + ": " + std::strerror(err);
}

// A relative path that stays below its root: no "..", no root name or directory.
bool IsContained(const fs::path& relative) {
  if (relative.empty() || relative.is_absolute() || relative.has_root_name() ||
      relative.has_root_directory())
    return false;
  // Whole components are compared, without touching the disk: "a..b" passes, while "a/../b" is
  // refused although it would end inside the root.
  for (const auto& part : relative)
    if (part == "..") return false;
  return true;
}

FileSystemCalls& Sys() {
  return FileSystemCalls::Current();
}

void WriteAllOrThrow(int fd, std::string_view bytes, const fs::path& path) {
  size_t done = 0;
  // write may take fewer bytes than offered: if it takes 4 of 10, the next call starts at offset 4
  // with 6 left. An interrupted call wrote nothing and is repeated. Empty input makes no call at
  // all.
  while (done < bytes.size()) {
    ssize_t n = Sys().Write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FileError(Describe("Cannot write", path, errno));
    }
    done += static_cast<size_t>(n);
  }
}

// Best effort: the rename has happened, so the new content is what every reader sees; the sync
// only hardens it against a power cut, and some file systems refuse directory syncs outright.
void SyncDirectory(const fs::path& dir) {
  // A bare file name has an empty parent path, which stands for the working directory.
  Sys().SyncDirectory(dir.empty() ? "." : dir.c_str());
}

}  // namespace

Files::Files(fs::path dataDirectory, fs::path resourceRoot)
    : data_dir_(std::move(dataDirectory)), resource_root_(std::move(resourceRoot)) {}

fs::path Files::ResolveDataDirectory(const std::optional<fs::path>& commandLine) {
  // An empty option or variable counts as not given, so the choice falls through to the next one.
  if (commandLine && !commandLine->empty()) return *commandLine;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return fs::path(xdg) / "printer-idle";
  if (const char* home = std::getenv("HOME"); home && *home)
    return fs::path(home) / ".local" / "share" / "printer-idle";
  return fs::path("printer-idle-data");
}

std::shared_ptr<Files> Files::MakeDefault() {
  return std::make_shared<Files>(ResolveDataDirectory(std::nullopt), fs::path("assets"));
}

fs::path Files::DataPath(std::string_view relative) const {
  fs::path rel(relative);
  // The Data calls build their paths here, so a refused name throws before any file is touched.
  if (!IsContained(rel))
    throw FileError("Not a file name under " + data_dir_.string() + ": " + std::string(relative));
  return data_dir_ / rel;
}

bool Files::DataExists(std::string_view relative) const {
  return Exists(DataPath(relative));
}
std::string Files::ReadData(std::string_view relative) const {
  return ReadFile(DataPath(relative));
}
void Files::WriteData(std::string_view relative, std::string_view bytes) const {
  WriteFile(DataPath(relative), bytes);
}
void Files::AppendData(std::string_view relative, std::string_view bytes) const {
  AppendFile(DataPath(relative), bytes);
}

bool Files::RemoveData(std::string_view relative) const {
  std::error_code ec;
  // A missing file is no error to fs::remove: it returns false and leaves ec clear.
  bool removed = fs::remove(DataPath(relative), ec);
  if (ec) throw FileError("Cannot remove " + DataPath(relative).string() + ": " + ec.message());
  return removed;
}

void Files::CopyData(std::string_view from, std::string_view to) const {
  // The source is read completely before the target is replaced, so a missing or unreadable source
  // throws with the target unchanged.
  WriteFile(DataPath(to), ReadFile(DataPath(from)));
}

void Files::RenameData(std::string_view from, std::string_view to) const {
  const fs::path source = DataPath(from);
  const fs::path target = DataPath(to);
  if (Sys().Rename(source.c_str(), target.c_str()) != 0) {
    // Building the message allocates memory and may change errno, so it is saved first.
    const int err = errno;
    throw FileError("Cannot rename " + source.string() + " to " + target.string() + ": " +
                    std::strerror(err));
  }
  SyncDirectory(target.parent_path());
}

bool Files::Exists(const fs::path& path) {
  std::error_code ec;
  // Directories count as absent, and so does a path whose status cannot be read, because the error
  // goes to ec instead of being thrown.
  return fs::is_regular_file(path, ec);
}

std::string Files::ReadFile(const fs::path& path) {
  int fd = Sys().Open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) throw FileError(Describe("Cannot open", path, errno));
  std::string bytes;
  char buffer[64 * 1024];
  // Reads until end of file rather than asking for a size first, so short reads are harmless and
  // an empty file gives an empty string.
  for (;;) {
    ssize_t n = Sys().Read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      // Close may replace errno, so the reason for the failed read is kept for the message.
      int err = errno;
      Sys().Close(fd);
      throw FileError(Describe("Cannot read", path, err));
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
  Sys().Close(fd);  // read-only: nothing is lost when close reports an error
  return bytes;
}

void Files::WriteFile(const fs::path& path, std::string_view bytes) {
  const fs::path dir = path.parent_path();
  std::error_code ec;
  if (!dir.empty()) fs::create_directories(dir, ec);
  if (ec) throw FileError("Cannot create " + dir.string() + ": " + ec.message());

  // The temporary file sits beside the target because rename cannot cross file systems. mkstemp
  // replaces the six X characters in place, so temp then holds the real name that the rename and
  // the cleanup use.
  std::string temp = path.string() + ".tmp-XXXXXX";
  int fd = Sys().MakeTemporary(temp.data());
  if (fd < 0) throw FileError(Describe("Cannot create a temporary file for", path, errno));
  try {
    WriteAllOrThrow(fd, bytes, path);
    // The data must reach the disk before the rename; otherwise a power cut could leave the
    // target's name on incomplete content.
    if (Sys().Sync(fd) != 0) throw FileError(Describe("Cannot flush", path, errno));
    // mkstemp makes the file private; a save is an ordinary file of the user.
    ::fchmod(fd, 0644);
    if (Sys().Close(fd) != 0) {
      // The descriptor is given up even when close fails. Without this the handler below would
      // close the same number a second time.
      fd = -1;
      throw FileError(Describe("Cannot close", path, errno));
    }
    fd = -1;
    if (Sys().Rename(temp.c_str(), path.c_str()) != 0)
      throw FileError(Describe("Cannot replace", path, errno));
  } catch (...) {
    // fd is still open only if the failure came before the close. The target keeps its old
    // content, and the message was already built, so errno may change here.
    if (fd >= 0) Sys().Close(fd);
    Sys().Unlink(temp.c_str());
    throw;
  }
  SyncDirectory(dir);
}

void Files::AppendFile(const fs::path& path, std::string_view bytes) {
  const fs::path dir = path.parent_path();
  std::error_code ec;
  if (!dir.empty()) fs::create_directories(dir, ec);
  // Adds to the file in place, with no temporary file or sync, so a failed write can leave part of
  // the bytes at the end. If the directory could not be created, this open fails and throws.
  int fd = Sys().Open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) throw FileError(Describe("Cannot open", path, errno));
  try {
    WriteAllOrThrow(fd, bytes, path);
  } catch (...) {
    Sys().Close(fd);
    throw;
  }
  if (Sys().Close(fd) != 0) throw FileError(Describe("Cannot close", path, errno));
}

std::optional<std::string> Files::LoadTextResource(std::string_view name) const {
  fs::path rel(name);
  if (!IsContained(rel)) return std::nullopt;
  for (const char* ext : {"", ".txt", ".json", ".bytes"}) {
    // The extension is added to the full name, never swapped for an existing one: "a.b" is tried
    // as "a.b", then "a.b.txt".
    fs::path candidate = resource_root_ / (rel.string() + ext);
    if (Exists(candidate)) {
      try {
        return ReadFile(candidate);
      } catch (const FileError&) {
        // The first existing candidate decides: if "x.txt" cannot be read, "x.json" is not tried.
        return std::nullopt;
      }
    }
  }
  return std::nullopt;
}

}  // namespace platform
