#include "platform/services/video_ad_network.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace zx {

namespace {
constexpr size_t kMaxStateBytes = 64 * 1024;
}

VideoAdNetwork::VideoAdNetwork(std::filesystem::path state_file, Log* log)
    : state_file_(std::move(state_file)), log_(log) {
  load();
}

void VideoAdNetwork::set_metadata(const AdMetaData& data) {
  received_.push_back(data);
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
  const nlohmann::json j = nlohmann::json::parse(ss.str(), nullptr, false);
  if (!j.is_object()) {
    if (log_) log_->warning("ad network state " + state_file_.string() + " is unreadable; ignored");
    return;
  }
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.value().is_string()) stored_[it.key()] = it.value().get<std::string>();
}

void VideoAdNetwork::save() const {
  if (state_file_.empty()) return;
  nlohmann::json j = nlohmann::json::object();
  for (const auto& [k, v] : stored_) j[k] = v;
  std::error_code ec;
  std::filesystem::create_directories(state_file_.parent_path(), ec);
  // Written aside and renamed, so a crash never leaves half a file.
  const auto tmp = state_file_.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    out << j.dump(2) << "\n";
    out.flush();
    if (!out) {
      if (log_) log_->error("ad network state could not be written to " + tmp);
      return;
    }
  }
  std::filesystem::rename(tmp, state_file_, ec);
  if (ec && log_) log_->error("ad network state could not be written: " + ec.message());
}

}  // namespace zx
