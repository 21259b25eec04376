// A real HTTP server on 127.0.0.1 whose paths answer with chosen Date and Age headers, a chosen
// status or after a delay, and count the requests they received. Paths may be changed while
// the server runs.
#pragma once

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class LocalTimeServer {
 public:
  LocalTimeServer() {
    server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      Route route;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        ++requests_[req.path];
        auto it = routes_.find(req.path);
        if (it == routes_.end()) {
          res.status = 404;
          return;
        }
        route = it->second;
      }
      if (route.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(route.delayMs));
      res.status = route.status;
      if (route.date) res.set_header("Date", *route.date);
      if (route.age) res.set_header("Age", *route.age);
      res.set_content("ok", "text/plain");
    });
    // One request per connection, so stopping never waits for an idle kept-alive client.
    server_.set_keep_alive_max_count(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LocalTimeServer() {
    server_.stop();
    thread_.join();
  }

  // [path] answers 200 with [date] (none: no Date header) and [age] when given.
  void Serve(const std::string& path, std::optional<std::string> date,
             std::optional<std::string> age = std::nullopt) {
    Set(path, {200, std::move(date), std::move(age), 0});
  }
  void ServeStatus(const std::string& path, int status) {
    Set(path, {status, "Tue, 22 Dec 2026 22:12:51 GMT", std::nullopt, 0});
  }
  void ServeSlow(const std::string& path, std::string date, int delayMs) {
    Set(path, {200, std::move(date), std::nullopt, delayMs});
  }
  int Requests(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_[path];
  }

  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  // An address on 127.0.0.1 where nothing listens (a port taken and released again).
  std::string RefusedUrl() {
    if (refusedPort_ == 0) {
      int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in addr{};
      addr.sin_family = AF_INET;
      addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
      socklen_t len = sizeof addr;
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
      refusedPort_ = ntohs(addr.sin_port);
      ::close(fd);
    }
    return "http://127.0.0.1:" + std::to_string(refusedPort_) + "/";
  }

 private:
  struct Route {
    int status = 200;
    std::optional<std::string> date;
    std::optional<std::string> age;
    int delayMs = 0;
  };
  void Set(const std::string& path, Route route) {
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[path] = std::move(route);
  }

  httplib::Server server_;
  int port_ = 0;
  int refusedPort_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::map<std::string, Route> routes_;
  std::map<std::string, int> requests_;
};
