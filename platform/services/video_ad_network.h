#pragma once

#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/world.h"

namespace zx {

// A metadata record handed to the network, e.g. category "gdpr" with "consent" = "true".
struct AdMetaData {
  std::string category;
  std::map<std::string, std::string> entries;
};

// How a shown video ended.
enum class AdResult { Failed, Skipped, Finished };
const char* ad_result_name(AdResult r);
std::optional<AdResult> parse_ad_result(std::string_view text);

// What the network tells its listener. Every call comes from the world's frame step, never
// from inside a call the game made to the network.
class VideoAdListener {
 public:
  virtual ~VideoAdListener() = default;
  virtual void on_ad_ready(const std::string& placement) = 0;
  virtual void on_ad_error(const std::string& message) = 0;
  virtual void on_ad_start(const std::string& placement) = 0;
  virtual void on_ad_finish(const std::string& placement, AdResult result) = 0;
};

// Stand-in for the video-ad network on the device. It records what the game asked of it so
// tests and scripts can check, serves placements whose readiness a script sets (every
// placement is ready once the network is initialised unless told otherwise), and keeps
// metadata between runs in a small file, like the network's own storage on a phone.
//
// A shown ad plays for `play_seconds` of real time; then it ends with the result a script
// queued with `queue_result`, or Finished. A viewer (the desktop window) may end it sooner
// with `close` or `skip`; while a viewer is attached an ad with nothing queued waits for it.
class VideoAdNetwork : public Service {
 public:
  // The one ad on screen.
  struct Showing {
    std::string placement;
    double shown_at = 0;  // real time since start-up
    bool started = false;
  };

  // `state_file` empty: nothing is kept between runs.
  explicit VideoAdNetwork(std::filesystem::path state_file = {}, Log* log = nullptr,
                          const World* world = nullptr);

  void set_metadata(const AdMetaData& data);
  void initialize(const std::string& game_id, bool test_mode);
  // The listener is held by handle: a destroyed listener is simply no longer told anything.
  void set_listener(Ref<Component> owner, VideoAdListener* listener);

  bool is_ready(const std::string& placement) const;
  // Shows the placement when it is ready and nothing else is on screen; otherwise the
  // listener hears an error and a Failed finish on a later frame.
  void show(const std::string& placement);

  // ---- For scripts, tests and the window ----
  void set_ready(const std::string& placement, bool ready);
  void queue_result(AdResult r) { queued_.push_back(r); }
  void set_play_seconds(double s) { play_seconds_ = s; }
  double play_seconds() const { return play_seconds_; }
  void set_viewer_attached(bool attached) { viewer_attached_ = attached; }
  const std::optional<Showing>& showing() const { return showing_; }
  // Seconds of the ad still to play (0 when none is shown or it has played out).
  double seconds_left() const;
  // The viewer ends the ad: Finished when it has played out, else Skipped.
  void close();
  void skip();

  bool initialized() const { return initialize_calls_ > 0; }
  int initialize_calls() const { return initialize_calls_; }
  const std::string& game_id() const { return game_id_; }
  bool test_mode() const { return test_mode_; }
  // Records received during this run, in order.
  const std::vector<AdMetaData>& metadata_received() const { return received_; }
  // The value stored for category.entry, from this run or an earlier one.
  std::optional<std::string> stored(const std::string& category, const std::string& entry) const;
  // Placements shown this run, in order, and how each ended so far.
  const std::vector<std::string>& shown() const { return shown_; }
  const std::vector<AdResult>& results() const { return results_; }

  void update(float dt) override;

 private:
  struct Callback {
    enum Kind { Ready, Error, Start, Finish } kind;
    std::string text;
    AdResult result = AdResult::Failed;
  };
  void load();
  void save() const;
  double now() const;
  void end_showing(AdResult r);
  void deliver(const Callback& c);

  std::filesystem::path state_file_;
  Log* log_;
  const World* world_;
  std::map<std::string, std::string> stored_;  // "category.entry" -> value
  std::vector<AdMetaData> received_;
  int initialize_calls_ = 0;
  std::string game_id_;
  bool test_mode_ = false;
  Ref<Component> listener_owner_;
  VideoAdListener* listener_ = nullptr;
  std::map<std::string, bool> readiness_;  // placements a script set
  std::deque<AdResult> queued_;
  std::deque<Callback> pending_;  // told on the next frame
  std::optional<Showing> showing_;
  double play_seconds_ = 0;
  bool viewer_attached_ = false;
  std::vector<std::string> shown_;
  std::vector<AdResult> results_;
};

}  // namespace zx
