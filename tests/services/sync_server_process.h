// The real cloud save server binary, run by a test on 127.0.0.1 on a free port over a database
// in a temporary directory. Kill() ends it with SIGKILL (no chance to flush anything) and
// Start() runs it again over the same database.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// Runs the server as a child process: Start() forks, hands over the settings on the command line
// and in the environment, and reads the port from the child's standard output. The constructor
// makes the directory and starts the first run; the destructor kills the child before it deletes
// the files. Start() overwrites pid_, so Kill() has to come before another Start(). The database
// and the log outlive a restart, but the port is picked anew, so a test must ask Port() or Url()
// again.
class SyncServerProcess {
 public:
  static constexpr const char* kSecret = "test-integrity-text-25chr";  // 25 characters

  explicit SyncServerProcess(std::vector<std::string> extraArgs = {})
      : extraArgs_(std::move(extraArgs)) {
    // mkdtemp() writes the unique name over the XXXXXX, so it needs a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "pi-sync-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    Start();
  }
  ~SyncServerProcess() {
    Kill();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  SyncServerProcess(const SyncServerProcess&) = delete;
  SyncServerProcess& operator=(const SyncServerProcess&) = delete;

  void Start() {
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const std::string db = (dir_ / "sync.db").string();
    const std::string log = (dir_ / "server.log").string();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      int err = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      if (err >= 0) ::dup2(err, 2);
      ::close(out[0]);
      ::setenv("PRINTER_IDLE_SYNC_SECRET", kSecret, 1);
      std::vector<std::string> args = {PI_SYNC_SERVER, "--db", db, "--listen", "127.0.0.1:0"};
      args.insert(args.end(), extraArgs_.begin(), extraArgs_.end());
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    // The first line tells the port: "listening on 127.0.0.1:PORT".
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    const size_t colon = line.rfind(':');
    ASSERT_NE(colon, std::string::npos) << "the server did not start: " << Log();
    port_ = std::stoi(line.substr(colon + 1));
  }

  void Kill() {
    // kill() with -1 or 0 would signal many processes instead of one child.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    // Waiting ensures the old process is gone before its files are reused or removed.
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

  int Port() const { return port_; }
  std::string Url(const std::string& path = "/sync") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  std::string Log() const {
    std::string text;
    if (FILE* f = std::fopen((dir_ / "server.log").c_str(), "r")) {
      char buffer[4096];
      size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
      std::fclose(f);
    }
    return text;
  }

 private:
  std::vector<std::string> extraArgs_;
  std::filesystem::path dir_;
  pid_t pid_ = -1;
  int port_ = 0;
};
