// printer-idle-sync-server: the cloud save server of the game's permanent bonuses.
//
//   PRINTER_IDLE_SYNC_SECRET=... printer-idle-sync-server --db FILE --listen ADDR:PORT
//
// The integrity text shared with the game comes from the environment only (never a flag, so it
// stays out of process listings and shell histories) and is never printed. Port 0 picks a free
// port. Once listening, the address is printed on stdout as "listening on ADDR:PORT"; the log
// goes to stderr. Serve it behind a TLS proxy: it speaks plain HTTP itself.
#include "sync_service.h"
#include "sync_store.h"

#include <httplib.h>
#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdlib>
#include <iostream>

namespace {

constexpr const char* kSecretVariable = "PRINTER_IDLE_SYNC_SECRET";
constexpr size_t kSecretLength = 25;

httplib::Server* g_server = nullptr;

void Stop(int) {
  if (g_server != nullptr) g_server->stop();
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "The cloud save server of printer-idle's permanent bonuses.\n"
      "The integrity text shared with the game is read from the environment variable " +
      std::string(kSecretVariable) + " (25 characters)."};
  std::string dbPath;
  std::string listen = "127.0.0.1:8787";
  sync_server::ServiceOptions options;
  app.add_option("--db", dbPath, "SQLite database file (created when missing)")->required();
  app.add_option("--listen", listen, "address and port to listen on (port 0: any free port)")
      ->capture_default_str();
  app.add_option("--max-body", options.maxBodyBytes, "largest request body in bytes")
      ->capture_default_str()
      ->check(CLI::PositiveNumber);
  app.add_option("--rate", options.requestsPerMinute,
                 "requests per minute allowed per address after the burst")
      ->capture_default_str()
      ->check(CLI::PositiveNumber);
  app.add_option("--burst", options.burst, "requests an address may make at once")
      ->capture_default_str()
      ->check(CLI::PositiveNumber);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return e.get_exit_code() == 0 ? 0 : (code == 0 ? 0 : 2);
  }

  const char* secret = std::getenv(kSecretVariable);
  if (secret == nullptr || std::string(secret).size() != kSecretLength) {
    std::cerr << "printer-idle-sync-server: set " << kSecretVariable << " to the " << kSecretLength
              << "-character integrity text shared with the game\n";
    return 2;
  }
  options.integrityText = secret;

  const size_t colon = listen.rfind(':');
  int port = -1;
  if (colon != std::string::npos) {
    try {
      size_t used = 0;
      port = std::stoi(listen.substr(colon + 1), &used);
      if (used != listen.size() - colon - 1) port = -1;
    } catch (const std::exception&) {
      port = -1;
    }
  }
  if (colon == std::string::npos || colon == 0 || port < 0 || port > 65535) {
    std::cerr << "printer-idle-sync-server: --listen wants ADDR:PORT, got \"" << listen << "\"\n";
    return 2;
  }
  const std::string host = listen.substr(0, colon);

  try {
    sync_server::SyncStore store(dbPath);
    sync_server::SyncService service(store, options);
    httplib::Server server;
    service.Install(server);
    const int bound =
        port == 0 ? server.bind_to_any_port(host) : (server.bind_to_port(host, port) ? port : -1);
    if (bound < 0) {
      std::cerr << "printer-idle-sync-server: cannot listen on " << listen << "\n";
      return 1;
    }
    g_server = &server;
    std::signal(SIGINT, Stop);
    std::signal(SIGTERM, Stop);
    std::cout << "listening on " << host << ":" << bound << std::endl;
    server.listen_after_bind();
    g_server = nullptr;
  } catch (const sync_server::StoreError& e) {
    std::cerr << "printer-idle-sync-server: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
