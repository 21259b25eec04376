// Runs a program as a child process and collects its exit status, standard output and standard
// error, for tests that must exercise the real command line. Output goes through pipes (not
// files), so a file-size limit set for the child limits only the files it writes itself.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

struct ChildResult {
  int status = -1;  // exit status, or 128 + signal number
  std::string out;  // standard output
  std::string err;  // standard error
};

struct ChildOptions {
  std::vector<std::pair<std::string, std::string>> env;  // set in the child's environment
  std::optional<rlim_t> fileSizeLimit;                   // RLIMIT_FSIZE in bytes
};

// Runs [argv] (argv[0] a path) and waits for it.
ChildResult RunChild(const std::vector<std::string>& argv, const ChildOptions& options = {});

// Starts [argv] with stdout and stderr sent to /dev/null; returns its process id.
pid_t StartChild(const std::vector<std::string>& argv);
