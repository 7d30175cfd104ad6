/*
 * Simulates a video-ad service by queueing callbacks and delivering them from update. show puts an
 * ad up or queues a refusal; the ad then ends through close, skip or update itself, all by way of
 * end_showing. Metadata takes a separate path: set_metadata fills stored_ and save writes it out,
 * for load to read at the next construction.
 */
#include "platform/services/video_ad_network.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/storage/atomic_file.h"

namespace zx {

namespace {
constexpr size_t kMaxStateBytes = 64 * 1024;
}

const char* ad_result_name(AdResult r) {
  switch (r) {
    case AdResult::Failed:
      return "failed";
    case AdResult::Skipped:
      return "skipped";
    case AdResult::Finished:
      return "finished";
  }
  return "failed";
}

std::optional<AdResult> parse_ad_result(std::string_view text) {
  if (text == "failed") return AdResult::Failed;
  if (text == "skipped") return AdResult::Skipped;
  if (text == "finished") return AdResult::Finished;
  return std::nullopt;
}

VideoAdNetwork::VideoAdNetwork(std::filesystem::path state_file, Log* log, const World* world)
    : state_file_(std::move(state_file)), log_(log), world_(world) {
  load();
}

void VideoAdNetwork::set_listener(Ref<Component> owner, VideoAdListener* listener) {
  listener_owner_ = std::move(owner);
  listener_ = listener;
}

bool VideoAdNetwork::is_ready(const std::string& placement) const {
  if (!initialized()) return false;
  auto it = readiness_.find(placement);
  return it == readiness_.end() || it->second;
}

void VideoAdNetwork::set_ready(const std::string& placement, bool ready) {
  readiness_[placement] = ready;
  // Before initialize only the flag is kept, and initialize queues no Ready callback for it later.
  if (ready && initialized()) pending_.push_back({Callback::Ready, placement});
}

void VideoAdNetwork::show(const std::string& placement) {
  if (showing_ || !is_ready(placement)) {
    // The error is queued ahead of the finish, so the listener hears the reason first.
    pending_.push_back({Callback::Error, showing_ ? "an ad is already showing"
                                                  : "placement " + placement + " is not ready"});
    pending_.push_back({Callback::Finish, placement, AdResult::Failed});
    shown_.push_back(placement);
    results_.push_back(AdResult::Failed);
    return;
  }
  shown_.push_back(placement);
  results_.push_back(AdResult::Failed);  // until it ends
  // Not started yet: close and skip do nothing until update has queued the Start callback, so
  // Finish cannot come before Start.
  showing_ = Showing{placement, now(), false};
}

double VideoAdNetwork::now() const {
  // Without a world the clock stands at 0, so a positive play time never runs down and only close
  // or skip ends the ad.
  return world_ ? world_->time().realtime_since_startup() : 0.0;
}

double VideoAdNetwork::seconds_left() const {
  if (!showing_) return 0;
  // With 15 seconds to play and an ad shown at 100, a clock of 106 leaves 9; at 118 the result of
  // -3 becomes 0.
  const double left = play_seconds_ - (now() - showing_->shown_at);
  return left > 0 ? left : 0;
}

void VideoAdNetwork::close() {
  if (showing_ && showing_->started)
    end_showing(seconds_left() > 0 ? AdResult::Skipped : AdResult::Finished);
}

void VideoAdNetwork::skip() {
  if (showing_ && showing_->started) end_showing(AdResult::Skipped);
}

void VideoAdNetwork::end_showing(AdResult r) {
  // Queued before the reset, which destroys the placement. Callers must have checked that an ad is
  // showing.
  pending_.push_back({Callback::Finish, showing_->placement, r});
  results_.back() = r;
  showing_.reset();
}

void VideoAdNetwork::update(float) {
  // Only what was pending when the frame began: a callback that leads to a new request is
  // answered on a later frame again.
  std::deque<Callback> due;
  // The swap empties pending_, so requests the listener makes during delivery do not touch the
  // queue being walked.
  due.swap(pending_);
  if (showing_) {
    if (!showing_->started) {
      showing_->started = true;
      due.push_back({Callback::Start, showing_->placement});
    } else if (seconds_left() <= 0 && (!queued_.empty() || !viewer_attached_)) {
      AdResult r = AdResult::Finished;
      if (!queued_.empty()) {
        r = queued_.front();
        queued_.pop_front();
      }
      end_showing(r);
      // pending_ has been empty since the swap, so back() is the Finish that end_showing just
      // added; moving it to due delivers it on this frame, not the next.
      due.push_back(pending_.back());
      pending_.pop_back();
    }
  }
  for (const Callback& c : due) deliver(c);
}

void VideoAdNetwork::deliver(const Callback& c) {
  // Tested for each callback, since an earlier one may have destroyed the owner. A callback
  // without a listener is dropped, not kept.
  if (!listener_ || !listener_owner_) return;
  switch (c.kind) {
    case Callback::Ready:
      listener_->on_ad_ready(c.text);
      break;
    case Callback::Error:
      listener_->on_ad_error(c.text);
      break;
    case Callback::Start:
      listener_->on_ad_start(c.text);
      break;
    case Callback::Finish:
      listener_->on_ad_finish(c.text, c.result);
      break;
  }
}

void VideoAdNetwork::set_metadata(const AdMetaData& data) {
  received_.push_back(data);
  // Category "gdpr" with entry "consent" becomes the key "gdpr.consent"; a later record overwrites
  // the same key.
  for (const auto& [entry, value] : data.entries) stored_[data.category + "." + entry] = value;
  save();
}

void VideoAdNetwork::initialize(const std::string& game_id, bool test_mode) {
  ++initialize_calls_;
  game_id_ = game_id;
  test_mode_ = test_mode;
}

std::optional<std::string> VideoAdNetwork::stored(const std::string& category,
                                                  const std::string& entry) const {
  auto it = stored_.find(category + "." + entry);
  if (it == stored_.end()) return std::nullopt;
  return it->second;
}

void VideoAdNetwork::load() {
  if (state_file_.empty()) return;
  std::error_code ec;
  if (!std::filesystem::exists(state_file_, ec)) return;
  if (std::filesystem::file_size(state_file_, ec) > kMaxStateBytes) {
    if (log_) log_->warning("ad network state " + state_file_.string() + " is too large; ignored");
    return;
  }
  std::ifstream in(state_file_);
  std::stringstream ss;
  ss << in.rdbuf();
  // Exceptions are off, so bad JSON yields a discarded value, which fails the is_object test just
  // as a top-level array does.
  const nlohmann::json j = nlohmann::json::parse(ss.str(), nullptr, false);
  if (!j.is_object()) {
    if (log_) log_->warning("ad network state " + state_file_.string() + " is unreadable; ignored");
    return;
  }
  // Values that are not strings are skipped, and the next save, which writes stored_ alone, drops
  // them from the file.
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.value().is_string()) stored_[it.key()] = it.value().get<std::string>();
}

void VideoAdNetwork::save() const {
  if (state_file_.empty()) return;
  nlohmann::json j = nlohmann::json::object();
  for (const auto& [k, v] : stored_) j[k] = v;
  std::error_code ec;
  std::filesystem::create_directories(state_file_.parent_path(), ec);
  // Written aside, synced and renamed, so a crash never leaves half a file.
  std::string error;
  if (!write_file_atomically(state_file_,
                             j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n",
                             error) &&
      log_)
    log_->error("ad network state could not be written: " + error);
}

}  // namespace zx
