// The HTTP face of the cloud save server: POST /?gid=APP&uid=ID&c=DIGEST (any path) with the
// JSON list of a player's permanent bonuses. The digest must be the MD5 hex of
// body + "-" + uid + "-" + gid + "-" + the shared integrity text, else 403. The pushed list is
// merged into the stored one by the larger value per name and the answer is
// {"save": stored list, "changed": whether it changed, "uid": the server's id of the player}.
//
// Guards: bodies above the size cap are refused (413) before they are read in full; each
// remote address may make a burst of requests and then one per 60 / rate seconds (429 past
// that); parameters are checked (400). The log names the address, the app id, the player and
// the outcome; never the digest or the integrity text.
#pragma once

#include "sync_store.h"

#include <httplib.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>

namespace sync_server {

struct ServiceOptions {
  std::string integrityText;  // secret, from the environment
  size_t maxBodyBytes = 64 * 1024;
  double requestsPerMinute = 120;  // per remote address, after the burst
  double burst = 30;
};

class SyncService {
 public:
  SyncService(SyncStore& store, ServiceOptions options);
  // Registers the routes and limits on [server].
  void Install(httplib::Server& server);

 private:
  void HandleSync(const httplib::Request& request, httplib::Response& response);
  bool TakeToken(const std::string& address);

  struct Bucket {
    double tokens = 0;
    std::chrono::steady_clock::time_point last;
  };

  SyncStore& store_;
  ServiceOptions options_;
  std::mutex storeMutex_;
  std::mutex bucketMutex_;
  std::map<std::string, Bucket> buckets_;
};

}  // namespace sync_server
