/*
 * Answers a POST on any path by merging the bonuses in its body into the store and returning the
 * merged save as JSON. A request passes the rate limit, the parameter check, the digest and the
 * body check in that order, so nothing unverified reaches the store. Handlers can run on several
 * server threads at once; one mutex guards the rate table, another the store.
 */
#include "sync_service.h"

#include "platform/crypto.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iostream>

namespace sync_server {

namespace {

constexpr size_t kMaxIdLength = 256;
constexpr size_t kMaxTrackedAddresses = 100000;

// Compares without an early exit, so the answer time tells nothing about the expected digest.
bool SameDigest(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  // OR keeps each differing bit, so later equal bytes cannot clear an earlier mismatch.
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// The strict dump() throws on invalid UTF-8, so callers pass fixed texts, never client input.
void Refuse(httplib::Response& response, int status, const std::string& reason) {
  response.status = status;
  response.set_content(nlohmann::json({{"error", reason}}).dump(), "application/json");
}

// Log text that cannot break the log line: controls and quotes replaced.
std::string Printable(const std::string& text) {
  std::string out;
  // Unsigned, because a signed byte from 0x80 up would be negative and count as a control.
  for (unsigned char c : text.substr(0, 64)) out += (c < 0x20 || c == 0x7f || c == '"') ? '?' : c;
  return out;
}

}  // namespace

SyncService::SyncService(SyncStore& store, ServiceOptions options)
    : store_(store), options_(std::move(options)) {}

void SyncService::Install(httplib::Server& server) {
  server.set_payload_max_length(options_.maxBodyBytes);
  server.set_read_timeout(15, 0);
  server.set_write_timeout(15, 0);
  // Captures this, so the service must outlive the server's handling of requests.
  auto handler = [this](const httplib::Request& request, httplib::Response& response) {
    HandleSync(request, response);
  };
  server.Post(R"(/.*)", handler);
}

bool SyncService::TakeToken(const std::string& address) {
  std::lock_guard lock(bucketMutex_);
  const auto now = std::chrono::steady_clock::now();
  // Addresses idle long enough to be back at a full burst are forgotten, so a crowd of
  // addresses cannot grow the table without bound.
  if (buckets_.size() >= kMaxTrackedAddresses) {
    // After this long any bucket is full again, so forgetting it changes no answer: burst 10 at 30
    // per minute takes 20 s.
    const double refillSeconds = options_.burst * 60 / options_.requestsPerMinute;
    std::erase_if(buckets_, [&](const auto& entry) {
      return std::chrono::duration<double>(now - entry.second.last).count() >= refillSeconds;
    });
  }
  auto [it, inserted] = buckets_.try_emplace(address);
  Bucket& bucket = it->second;
  if (inserted) {
    bucket.tokens = options_.burst;
  } else {
    const double seconds = std::chrono::duration<double>(now - bucket.last).count();
    // At 30 per minute, 4 s add 2 tokens, capped at the burst. A refused call keeps its fraction
    // for the next one.
    bucket.tokens =
        std::min(options_.burst, bucket.tokens + seconds * options_.requestsPerMinute / 60);
  }
  bucket.last = now;
  if (bucket.tokens < 1) return false;
  bucket.tokens -= 1;
  return true;
}

void SyncService::HandleSync(const httplib::Request& request, httplib::Response& response) {
  const std::string gid = request.get_param_value("gid");
  const std::string uid = request.get_param_value("uid");
  const std::string digest = request.get_param_value("c");
  auto log = [&](int status, const std::string& outcome) {
    std::cerr << "sync " << request.remote_addr << " gid=\"" << Printable(gid) << "\" uid=\""
              << Printable(uid) << "\" -> " << status << " " << outcome << std::endl;
  };
  if (!TakeToken(request.remote_addr)) {
    Refuse(response, 429, "too many requests");
    log(429, "rate limited");
    return;
  }
  // An absent parameter reads as an empty string, so this covers both cases.
  if (gid.empty() || uid.empty() || digest.empty() || gid.size() > kMaxIdLength ||
      uid.size() > kMaxIdLength) {
    Refuse(response, 400, "gid, uid and c are required");
    log(400, "bad parameters");
    return;
  }
  // Hashes the body exactly as received, before parsing; even changed whitespace gives another
  // digest.
  const std::string expected =
      platform::Crypto::Md5Hex(request.body + "-" + uid + "-" + gid + "-" + options_.integrityText);
  if (!SameDigest(digest, expected)) {
    Refuse(response, 403, "bad digest");
    log(403, "bad digest");
    return;
  }
  std::vector<Bonus> pushed;
  const bool parsed = ParseBonuses(request.body, pushed);
  // True for an empty list, which therefore goes on to the merge.
  const bool named = std::none_of(pushed.begin(), pushed.end(),
                                  [](const Bonus& bonus) { return bonus.name.empty(); });
  if (!parsed || !named) {
    Refuse(response, 400, "the body must be a list of {name, value}");
    log(400, "bad body");
    return;
  }
  MergeResult result;
  try {
    // Held for the merge alone; the answer is built and logged after its release.
    std::lock_guard lock(storeMutex_);
    result = store_.Merge(gid, uid, pushed);
  } catch (const StoreError& e) {
    Refuse(response, 500, "storage error");
    log(500, std::string("storage error: ") + e.what());
    return;
  }
  // Parsed back so that the save nests as JSON instead of a quoted string.
  nlohmann::json answer = {{"save", nlohmann::json::parse(BonusesJson(result.save))},
                           {"changed", result.changed},
                           {"uid", result.serviceId}};
  response.set_content(answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                       "application/json");
  log(200, result.changed ? "merged, changed" : "merged, unchanged");
}

}  // namespace sync_server
