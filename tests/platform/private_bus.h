// A private D-Bus daemon started for one test (from a minimal configuration: no service
// activation, so nothing on the machine answers in place of the test's own server), and a
// notification server on it that records every Notify call. The server runs on its own thread
// with its own connection; "silent" servers own the name but never answer.
#pragma once

#include <systemd/sd-bus.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Owns one dbus-daemon process and the directory with its configuration and socket. A daemon that
// does not start raises no exception, so a test has to ask Running before it connects.
class PrivateBus {
 public:
  PrivateBus() {
    // The process id keeps test programs running side by side apart, the counter the buses within
    // one program, so their socket paths differ.
    dir_ = std::filesystem::temp_directory_path() /
           ("pi-bus-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    std::filesystem::create_directories(dir_);
    // This stream is a temporary that is closed at the end of the statement, so the daemon started
    // below finds the complete configuration.
    std::ofstream(dir_ / "bus.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>session</type><listen>unix:path="
        << (dir_ / "socket").string()
        << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
           "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
           "<allow own=\"*\"/></policy></busconfig>\n";
    std::string command = "dbus-daemon --config-file=" + (dir_ / "bus.conf").string() +
                          " --fork --nopidfile --print-address=1 --print-pid=1";
    FILE* out = ::popen(command.c_str(), "r");
    if (out == nullptr) return;
    char line[512];
    if (std::fgets(line, sizeof line, out) != nullptr) address_ = Chomp(line);
    if (std::fgets(line, sizeof line, out) != nullptr) pid_ = std::atoi(line);
    ::pclose(out);
  }
  ~PrivateBus() {
    // The daemon has forked away and is no child to wait for, so a signal is enough. The check
    // matters: kill with 0 would signal this process's whole group.
    if (pid_ > 0) ::kill(pid_, SIGTERM);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // Empty when the daemon did not start.
  const std::string& Address() const { return address_; }
  bool Running() const { return !address_.empty() && pid_ > 0; }

 private:
  // The line from fgets still ends in its newline, which would otherwise become part of the
  // address.
  static std::string Chomp(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
  }
  static inline std::atomic<int> counter_{0};
  std::filesystem::path dir_;
  std::string address_;
  pid_t pid_ = 0;
};

// The worker thread alone uses the bus connection: Run opens, serves and closes it, and the
// handlers are called from sd_bus_process on that thread. The test's thread reads the atomics and,
// under the mutex, a copy of the calls.
class RecordingNotificationServer {
 public:
  struct Call {
    std::string appName, appIcon, summary, body;
    // Stays -1 when the call carried no urgency hint, which keeps a missing hint apart from level
    // 0.
    int urgency = -1;
  };

  // Returns when the worker has finished its setup or after five seconds, so success is told by
  // Ready and not by returning. The thread starts in the body, once the members it uses have been
  // constructed.
  RecordingNotificationServer(const std::string& address, bool markup, bool silent)
      : markup_(markup), silent_(silent) {
    thread_ = std::thread([this, address] { Run(address); });
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!ready_ && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // The worker uses the members, so it must be joined before they go. It looks at stop_ on each
  // turn of its loop, which keeps the wait short.
  ~RecordingNotificationServer() {
    stop_ = true;
    thread_.join();
  }
  // The name is owned and the server is serving.
  bool Ready() const { return ready_ && ok_; }
  std::vector<Call> Calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  int CapabilityRequests() const { return capabilityRequests_; }

 private:
  // A D-Bus message is read as a stream in the order of its signature, so unneeded parts before
  // the hints have to be read or skipped. The replaced id is dropped, the actions are skipped and
  // the timeout at the end stays unread.
  static int Notify(sd_bus_message* m, void* userdata, sd_bus_error*) {
    auto* self = static_cast<RecordingNotificationServer*>(userdata);
    const char *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
    uint32_t replaces = 0;
    Call call;
    if (sd_bus_message_read(m, "susss", &app, &replaces, &icon, &summary, &body) < 0)
      return -EINVAL;
    // The pointers refer to memory of the message, so the strings are copied while it is alive.
    call = {app, icon, summary, body, -1};
    sd_bus_message_skip(m, "as");
    sd_bus_message_enter_container(m, 'a', "{sv}");
    while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
      const char* key = nullptr;
      sd_bus_message_read(m, "s", &key);
      uint8_t urgency = 0;
      // Either branch has to consume the variant, because an entry with unread content cannot be
      // left.
      if (std::string(key) == "urgency" && sd_bus_message_read(m, "v", "y", &urgency) >= 0)
        call.urgency = urgency;
      else
        sd_bus_message_skip(m, "v");
      sd_bus_message_exit_container(m);
    }
    sd_bus_message_exit_container(m);
    {
      std::lock_guard<std::mutex> lock(self->mutex_);
      self->calls_.push_back(call);
    }
    // The count of calls serves as the id, so ids start at 1. Reading the size needs no lock, as
    // this thread is the only one that changes the list.
    return sd_bus_reply_method_return(m, "u", static_cast<uint32_t>(self->calls_.size()));
  }
  static int GetCapabilities(sd_bus_message* m, void* userdata, sd_bus_error*) {
    auto* self = static_cast<RecordingNotificationServer*>(userdata);
    ++self->capabilityRequests_;
    if (self->markup_) return sd_bus_reply_method_return(m, "as", 2, "body", "body-markup");
    return sd_bus_reply_method_return(m, "as", 1, "body");
  }

  void Run(const std::string& address) {
    static const sd_bus_vtable kVtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", &Notify, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("GetCapabilities", "", "as", &GetCapabilities, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END};
    sd_bus* bus = nullptr;
    // The chain stops at the first step that fails. The methods are registered before the name is
    // requested, so a client that finds the name owned also finds them.
    bool ok = sd_bus_new(&bus) >= 0 && sd_bus_set_address(bus, address.c_str()) >= 0 &&
              sd_bus_set_bus_client(bus, 1) >= 0 && sd_bus_start(bus) >= 0 &&
              sd_bus_add_object_vtable(bus, nullptr, "/org/freedesktop/Notifications",
                                       "org.freedesktop.Notifications", kVtable, this) >= 0 &&
              sd_bus_request_name(bus, "org.freedesktop.Notifications", 0) >= 0;
    // Set before ready_, so a thread that sees ready_ also sees the final result.
    ok_ = ok;
    ready_ = true;
    while (!stop_) {
      // A server whose setup failed idles here until it is told to stop. A silent one does too:
      // its open connection keeps the name, but without processing no call is answered.
      if (!ok || silent_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        continue;
      }
      int r = sd_bus_process(bus, nullptr);
      if (r < 0) break;
      // Zero means that nothing is left to process. The wait is given in microseconds, so after at
      // most 20 ms stop_ is looked at again.
      if (r == 0) sd_bus_wait(bus, 20'000);
    }
    if (bus != nullptr) sd_bus_flush_close_unref(bus);
  }

  bool markup_;
  bool silent_;
  std::atomic<bool> ready_{false};
  std::atomic<bool> ok_{false};
  std::atomic<bool> stop_{false};
  std::atomic<int> capabilityRequests_{0};
  std::mutex mutex_;
  std::vector<Call> calls_;
  std::thread thread_;
};
