#pragma once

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

// Stand-in for the video-ad network on the device. It serves no ads; it records what the game
// asked of it so tests and scripts can check, and, like the network's own storage on a phone,
// keeps metadata between runs in a small file.
class VideoAdNetwork : public Service {
 public:
  // `state_file` empty: nothing is kept between runs.
  explicit VideoAdNetwork(std::filesystem::path state_file = {}, Log* log = nullptr);

  void set_metadata(const AdMetaData& data);
  void initialize(const std::string& game_id, bool test_mode);

  bool initialized() const { return initialize_calls_ > 0; }
  int initialize_calls() const { return initialize_calls_; }
  const std::string& game_id() const { return game_id_; }
  bool test_mode() const { return test_mode_; }
  // Records received during this run, in order.
  const std::vector<AdMetaData>& metadata_received() const { return received_; }
  // The value stored for category.entry, from this run or an earlier one.
  std::optional<std::string> stored(const std::string& category, const std::string& entry) const;

 private:
  void load();
  void save() const;

  std::filesystem::path state_file_;
  Log* log_;
  std::map<std::string, std::string> stored_;  // "category.entry" -> value
  std::vector<AdMetaData> received_;
  int initialize_calls_ = 0;
  std::string game_id_;
  bool test_mode_ = false;
};

}  // namespace zx
