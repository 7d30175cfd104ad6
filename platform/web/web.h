#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/routine.h"
#include "platform/core/world.h"

namespace zx {

// A decoded picture: RGBA, 4 bytes a pixel, rows from the top.
struct WebPicture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;
};

// Limits of every request. A phone on a bad line must never hold a screen up, and a broken
// server must never fill the memory.
struct WebLimits {
  double timeout_seconds = 15.0;
  double connect_timeout_seconds = 8.0;
  size_t max_body_bytes = 8u << 20;
  long max_redirects = 4;
  // Pictures larger than this on a side are refused before decoding them.
  int max_picture_side = 4096;
};

enum class WebKind { Text, Picture };

// The shared state of one request: written by the network thread, published to the game on
// the main thread (Web::update), so a routine only ever sees a finished or a pending request.
struct WebRequestState {
  std::string url;
  WebKind kind = WebKind::Text;
  std::atomic<bool> cancelled{false};
  // Main thread only.
  bool done = false;
  bool network_error = false;
  bool http_error = false;
  long status = 0;
  std::string error;
  std::string text;
  std::shared_ptr<const WebPicture> picture;
};

// One GET request, owned by whoever waits for it (usually a routine's local): destroying it
// before it finished cancels it, so a stopped routine leaves nothing running behind.
class WebRequest {
 public:
  WebRequest() = default;
  explicit WebRequest(std::shared_ptr<WebRequestState> state) : state_(std::move(state)) {}
  WebRequest(WebRequest&&) noexcept = default;
  WebRequest& operator=(WebRequest&& o) noexcept;
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;
  ~WebRequest() { cancel(); }

  bool valid() const { return state_ != nullptr; }
  bool done() const { return state_ && state_->done; }
  // Finished without a network error or an HTTP error status.
  bool ok() const { return done() && !state_->network_error && !state_->http_error; }
  bool network_error() const { return state_ && state_->network_error; }
  bool http_error() const { return state_ && state_->http_error; }
  long status() const { return state_ ? state_->status : 0; }
  // Why it failed, for the log; empty when it did not.
  const std::string& error() const;
  const std::string& text() const;
  std::shared_ptr<const WebPicture> picture() const { return state_ ? state_->picture : nullptr; }
  void cancel();

  // `co_await request.wait()` in a routine: resumes on the first frame after it finished.
  WaitAwaiter wait() const;

 private:
  std::shared_ptr<WebRequestState> state_;
};

// Plain HTTP(S) GET of texts and pictures on a network thread of its own; results are handed
// to the game in the frame's service update, on the main thread. No call ever waits for the
// network. TLS peers are verified, only http and https are spoken, redirects are limited.
class Web : public Service {
 public:
  explicit Web(WebLimits limits = {});
  ~Web() override;
  Web(const Web&) = delete;
  Web& operator=(const Web&) = delete;

  // Starts a GET of a text, or of a picture (PNG or JPEG, decoded on the network thread).
  WebRequest get_text(const std::string& url);
  WebRequest get_picture(const std::string& url);

  const WebLimits& limits() const { return limits_; }
  // A server address the command line gave in place of the one the game would use; empty
  // when there is none. The web layer does not use it itself.
  const std::string& site_override() const { return site_override_; }
  void set_site_override(std::string site) { site_override_ = std::move(site); }
  // Requests started and not yet handed back.
  size_t pending() const;

  void update(float dt) override;

 public:
  struct Job;

 private:
  WebRequest start(const std::string& url, WebKind kind);
  void run();
  static void finish(Job& job, int code);

  WebLimits limits_;
  std::string site_override_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<Job>> queued_;     // waiting for the network thread
  std::vector<std::shared_ptr<Job>> finished_;  // waiting for the main thread
  size_t in_flight_ = 0;
  bool stopping_ = false;
  void* multi_ = nullptr;  // the network thread's transfer set
  std::thread thread_;
};

// Decodes a PNG or JPEG held in memory; nothing when it is not one, is damaged, or has a side
// over `max_side`.
std::shared_ptr<WebPicture> decode_picture(const std::string& bytes, int max_side);

}  // namespace zx
