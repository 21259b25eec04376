// The game's files: the persistent data directory (save, configuration cache, notification
// schedule, analytics journal) and the read-only text resources shipped in assets/.
//
// Invariants: a whole-file write either leaves the old content or the complete new content,
// never a mix or an empty file: it goes through a temporary file in the same directory, which
// is flushed, synced to disk and renamed over the target. Relative paths given to the Data*
// calls are taken inside the data directory; a path that would climb out of it ("../x", an
// absolute path) is refused with FileError, since names can come from the debug console.
#pragma once

#include "platform/service_slot.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Files {
 public:
  // [dataDirectory] is created on the first write if it does not exist yet.
  Files(std::filesystem::path dataDirectory, std::filesystem::path resourceRoot);
  virtual ~Files() = default;

  // The data directory the app uses: [commandLine] (the --data-dir option) when given, else
  // $XDG_DATA_HOME/printer-idle, else $HOME/.local/share/printer-idle, else ./printer-idle-data.
  static std::filesystem::path ResolveDataDirectory(
      const std::optional<std::filesystem::path>& commandLine);
  // Default service: the resolved data directory without command line, resources from ./assets.
  static std::shared_ptr<Files> MakeDefault();
  static Files& Instance() { return ServiceSlot<Files>::Get(); }

  const std::filesystem::path& DataDirectory() const { return data_dir_; }
  void SetDataDirectory(std::filesystem::path dir) { data_dir_ = std::move(dir); }
  const std::filesystem::path& ResourceRoot() const { return resource_root_; }
  void SetResourceRoot(std::filesystem::path dir) { resource_root_ = std::move(dir); }

  // [relative] joined to the data directory, as text for messages ("Saved to " + ...).
  // Throws FileError for a path leaving the data directory.
  std::filesystem::path DataPath(std::string_view relative) const;

  // Whole-file operations on paths inside the data directory.
  bool DataExists(std::string_view relative) const;
  // The file's bytes. Throws FileError when it is missing or unreadable.
  std::string ReadData(std::string_view relative) const;
  // Replaces the file atomically (see above), creating directories as needed. Throws FileError.
  void WriteData(std::string_view relative, std::string_view bytes) const;
  // Appends [bytes] (one journal line, say) to the file, creating it. Throws FileError.
  void AppendData(std::string_view relative, std::string_view bytes) const;
  // Removes the file if present; returns whether one was removed.
  bool RemoveData(std::string_view relative) const;
  // Copies [from] over [to] inside the data directory (keeping an unreadable save aside).
  void CopyData(std::string_view from, std::string_view to) const;
  // Renames [from] to [to] inside the data directory, replacing [to]; needs no read access to
  // the file. Throws FileError.
  void RenameData(std::string_view from, std::string_view to) const;

  // The same on any path (tools, tests). WriteFile is the atomic replace.
  static bool Exists(const std::filesystem::path& path);
  static std::string ReadFile(const std::filesystem::path& path);
  static void WriteFile(const std::filesystem::path& path, std::string_view bytes);
  static void AppendFile(const std::filesystem::path& path, std::string_view bytes);

  // The text resource [name] from the resource root: the file named so, else with ".txt",
  // ".json" or ".bytes" added, in that order. Names are relative ("scriptTest",
  // "models/cube"); nullopt when no such file exists or the name leaves the root.
  std::optional<std::string> LoadTextResource(std::string_view name) const;

 private:
  std::filesystem::path data_dir_;
  std::filesystem::path resource_root_;
};

}  // namespace platform
