/*
 * Runs HTTP transfers on one background thread with a libcurl multi handle and hands the results
 * back through update. start puts a Job in queued_ and wakes run, which transfers it, has finish
 * judge the outcome and moves it to finished_; update then fills the WebRequestState that the
 * caller's WebRequest reads. mutex_ guards both queues, in_flight_ and stopping_. The result
 * fields of the state are written only in update, so the network thread leaves them alone and
 * looks at the atomic cancelled flag instead.
 */
#include "platform/web/web.h"

#include <curl/curl.h>

#include <climits>
#include <cstring>

#include "platform/core/picture.h"

namespace zx {

namespace {

// Gives error() and text() something lasting to refer to when a request has no state.
const std::string kNoText;

// libcurl's global setup is per process, however many Web objects are made.
std::once_flag g_curl_init;

}  // namespace

// A request as the network thread sees it.
struct Web::Job {
  // Shared with the WebRequest, so the thread can still read the cancelled flag after the request
  // object is gone.
  std::shared_ptr<WebRequestState> state;
  CURL* easy = nullptr;
  std::string body;
  size_t max_body = 0;
  int max_side = 0;
  bool too_large = false;
  char error_buffer[CURL_ERROR_SIZE] = {};
  // Results, moved into the state on the main thread.
  bool network_error = false;
  bool http_error = false;
  long status = 0;
  std::string error;
  std::shared_ptr<const WebPicture> picture;
};

WebRequest& WebRequest::operator=(WebRequest&& o) noexcept {
  if (this != &o) {
    // Cancels the request being replaced; just dropping its state would leave that transfer
    // running.
    cancel();
    state_ = std::move(o.state_);
  }
  return *this;
}

const std::string& WebRequest::error() const {
  return state_ ? state_->error : kNoText;
}

const std::string& WebRequest::text() const {
  return state_ ? state_->text : kNoText;
}

void WebRequest::cancel() {
  // A finished request is not flagged, but it too loses its state here, so its text and picture
  // can no longer be read through it.
  if (state_ && !state_->done) state_->cancelled = true;
  state_.reset();
}

WaitAwaiter WebRequest::wait() const {
  // The condition holds its own share of the state, so it stays valid if the WebRequest is moved.
  // Without a state the wait is over at once.
  std::shared_ptr<WebRequestState> s = state_;
  return wait_until([s] { return !s || s->done; });
}

std::shared_ptr<WebPicture> decode_picture(const std::string& bytes, int max_side) {
  // Downloads go through the same decoder as the content's own pictures.
  DecodedPicture decoded;
  std::string error;
  if (!decode_picture_bytes(bytes, max_side, decoded, error)) return nullptr;
  auto picture = std::make_shared<WebPicture>();
  picture->width = decoded.width;
  picture->height = decoded.height;
  picture->rgba = std::move(decoded.rgba);
  return picture;
}

Web::Web(WebLimits limits) : limits_(limits) {
  std::call_once(g_curl_init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  multi_ = curl_multi_init();
  // Started last, because run uses multi_ straight away.
  thread_ = std::thread([this] { run(); });
}

Web::~Web() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  // Cuts the thread's poll short. The multi handle may go only after the join, since run still
  // detaches its transfers on the way out.
  curl_multi_wakeup(static_cast<CURLM*>(multi_));
  thread_.join();
  curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

WebRequest Web::get_text(const std::string& url) {
  return start(url, WebKind::Text);
}

WebRequest Web::get_picture(const std::string& url) {
  return start(url, WebKind::Picture);
}

size_t Web::pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // A job moves from one of these places to the next under a single lock, so it is not missed or
  // counted twice.
  return queued_.size() + in_flight_ + finished_.size();
}

WebRequest Web::start(const std::string& url, WebKind kind) {
  auto state = std::make_shared<WebRequestState>();
  state->url = url;
  state->kind = kind;
  auto job = std::make_shared<Job>();
  job->state = state;
  job->max_body = limits_.max_body_bytes;
  job->max_side = limits_.max_picture_side;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queued_.push_back(job);
  }
  curl_multi_wakeup(static_cast<CURLM*>(multi_));
  return WebRequest(state);
}

void Web::update(float) {
  std::vector<std::shared_ptr<Job>> finished;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Swapping keeps the lock short; the results are then published without holding it.
    finished.swap(finished_);
  }
  for (auto& job : finished) {
    WebRequestState& s = *job->state;
    s.network_error = job->network_error;
    s.http_error = job->http_error;
    s.status = job->status;
    s.error = std::move(job->error);
    // The body of a failed response is not passed on as text.
    if (s.kind == WebKind::Text && !s.network_error && !s.http_error) s.text = std::move(job->body);
    s.picture = std::move(job->picture);
    s.done = true;
  }
}

// Turns a finished transfer into its result; pictures are decoded here, off the main thread.
void Web::finish(Job& job, int code) {
  const CURLcode result = static_cast<CURLcode>(code);
  curl_easy_getinfo(job.easy, CURLINFO_RESPONSE_CODE, &job.status);
  // Tested before the general failure: curl itself refuses a size announced as too large, while
  // the write callback stops an unannounced one, which curl reports as a mere write error.
  if (job.too_large || result == CURLE_FILESIZE_EXCEEDED) {
    job.network_error = true;
    job.error = "body larger than " + std::to_string(job.max_body) + " bytes";
  } else if (result != CURLE_OK) {
    job.network_error = true;
    job.error = job.error_buffer[0] ? job.error_buffer : curl_easy_strerror(result);
  } else if (job.status < 200 || job.status >= 300) {
    job.http_error = true;
    job.error = "HTTP status " + std::to_string(job.status);
  } else if (job.state->kind == WebKind::Picture) {
    job.picture = decode_picture(job.body, job.max_side);
    if (!job.picture) {
      // An undecodable picture counts as a network error, so ok() is false even with status 200.
      job.network_error = true;
      job.error = "not a picture that can be decoded";
    }
  }
  if (job.state->kind == WebKind::Picture) job.body.clear();
}

void Web::run() {
  CURLM* multi = static_cast<CURLM*>(multi_);
  std::vector<std::shared_ptr<Job>> running;
  for (;;) {
    std::deque<std::shared_ptr<Job>> fresh;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) break;
      fresh.swap(queued_);
      in_flight_ += fresh.size();
    }
    for (auto& job : fresh) {
      CURL* e = curl_easy_init();
      job->easy = e;
      curl_easy_setopt(e, CURLOPT_URL, job->state->url.c_str());
      // curl holds only raw pointers to the job; the entry in running keeps it alive until its
      // handle is cleaned up.
      curl_easy_setopt(e, CURLOPT_PRIVATE, job.get());
      curl_easy_setopt(e, CURLOPT_ERRORBUFFER, job->error_buffer);
      curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
      // A request still resolving its host when the game quits is dropped, not waited for:
      // offline, a name lookup can hold the exit for seconds.
      curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
      curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
      curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
      curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
      curl_easy_setopt(e, CURLOPT_MAXREDIRS, limits_.max_redirects);
      curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
      curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
      curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(limits_.timeout_seconds * 1000));
      curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                       static_cast<long>(limits_.connect_timeout_seconds * 1000));
      curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE,
                       static_cast<curl_off_t>(limits_.max_body_bytes));
      curl_easy_setopt(
          e, CURLOPT_WRITEFUNCTION,
          +[](char* data, size_t size, size_t count, void* user) -> size_t {
            auto* j = static_cast<Job*>(user);
            const size_t n = size * count;
            if (j->state->cancelled) return 0;
            // Checked before appending, so the body stays within the limit: with 8388608 allowed
            // and 8388000 held, a chunk of 1000 is refused. Returning 0 for a non-empty chunk
            // makes curl abort the transfer.
            if (j->body.size() + n > j->max_body) {
              j->too_large = true;
              return 0;
            }
            j->body.append(data, n);
            return n;
          });
      curl_easy_setopt(e, CURLOPT_WRITEDATA, job.get());
      curl_multi_add_handle(multi, e);
      running.push_back(job);
    }

    int still = 0;
    curl_multi_perform(multi, &still);

    // Finished transfers.
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Job* job = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&job));
      // Must come before the handle is removed, which invalidates msg, and before cleanup, as
      // finish reads the status from the handle.
      finish(*job, msg->data.result);
      curl_multi_remove_handle(multi, job->easy);
      curl_easy_cleanup(job->easy);
      // A null handle marks the job as finished for the sweep below.
      job->easy = nullptr;
    }
    // Cancelled ones are dropped without an answer: nobody waits for them.
    for (auto it = running.begin(); it != running.end();) {
      Job& job = **it;
      const bool finished_now = job.easy == nullptr;
      if (!finished_now && !job.state->cancelled) {
        ++it;
        continue;
      }
      if (!finished_now) {
        curl_multi_remove_handle(multi, job.easy);
        curl_easy_cleanup(job.easy);
        job.easy = nullptr;
      }
      std::lock_guard<std::mutex> lock(mutex_);
      --in_flight_;
      if (finished_now && !job.state->cancelled) finished_.push_back(*it);
      it = running.erase(it);
    }
    // Sleeps for up to 100 ms unless there is network activity or a wakeup. cancel sends no
    // wakeup, so a cancelled transfer may run on for about that long.
    curl_multi_poll(multi, nullptr, 0, 100, nullptr);
  }
  // Jobs still in queued_ have no curl handle yet, so only the running ones need cleaning up.
  for (auto& job : running) {
    curl_multi_remove_handle(multi, job->easy);
    curl_easy_cleanup(job->easy);
  }
}

}  // namespace zx
