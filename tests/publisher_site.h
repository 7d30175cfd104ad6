/*
 * Lets a test run the game against a local HTTP server and see what it asks for. Requests are
 * answered from a table that maps a path to a status and body, and their paths are recorded;
 * serve() changes the table and requested() copies the record. One mutex guards both, since the
 * handler runs on the server's threads. A fixture test calls launch() first, then run_until() to
 * step frames until a reply has had its effect.
 */
#pragma once

// A real publisher site on 127.0.0.1 serving the sample files, and a headless game started
// on the start-up scene with that site.

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ads/Get_Data_From_Server.h"
#include "app/engine.h"
#include "app/registration.h"
#include "platform/core/world.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/profile_store.h"
#include "tests/game_test_support.h"
#include "tests/web_server.h"

namespace zx::test {

// A file that cannot be opened gives an empty string, not an error, so a missing sample is served
// with status 200 and no body.
inline std::string file_text(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline const std::filesystem::path kSamples =
    std::filesystem::path(ZORVEX_TEST_DIR) / ".." / "content" / "publisher";
inline constexpr const char* kPackage = "com.zorvex.robots";

// A 512x512 sheet whose 16 cells are filled with their reading position (1..16) in red.
inline std::string numbered_sheet(int side) {
  std::vector<unsigned char> px(static_cast<size_t>(side) * side * 3, 0);
  // Cells are 128 pixels wide whatever the side, so the 4x4 grid needs a side of 512. Pixel (130,
  // 260) lies in column 1, row 2: 2 * 4 + 1 + 1 = 10, red 100.
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      px[(static_cast<size_t>(y) * side + x) * 3] =
          static_cast<unsigned char>(((y / 128) * 4 + x / 128 + 1) * 10);
  std::string out;
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) {
        static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), size);
      },
      &out, side, side, 3, px.data(), side * 3);
  return out;
}

// The sample publisher files served on 127.0.0.1 from construction on; a test may change what
// a path answers.
class SampleSite {
 public:
  SampleSite() {
    server.http.Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& r) {
      std::lock_guard<std::mutex> lock(mutex);
      // Recorded before the lookup, so requests answered with 404 are listed too.
      paths.push_back(req.path);
      auto it = routes.find(req.path);
      if (it == routes.end()) {
        r.status = 404;
        return;
      }
      r.status = it->second.first;
      r.set_content(it->second.second, "application/octet-stream");
    });
    server.start();
    site = server.url("/");
    serve("/" + std::string(kPackage) + "/compaign.html",
          file_text(kSamples / kPackage / "compaign.html"));
    serve("/" + std::string(kPackage) + "/ads.jpg", numbered_sheet(512));
    for (int k = 1; k <= 5; ++k)
      serve("/inst/" + std::to_string(k) + ".jpg",
            file_text(kSamples / "inst" / (std::to_string(k) + ".jpg")));
    serve("/geo/json", file_text(kSamples / "geo" / "json"));
  }
  void serve(const std::string& path, std::string body, int status = 200) {
    std::lock_guard<std::mutex> lock(mutex);
    routes[path] = {status, std::move(body)};
  }
  std::vector<std::string> requested() {
    std::lock_guard<std::mutex> lock(mutex);
    return paths;
  }

  LocalWebServer server;
  std::mutex mutex;
  std::map<std::string, std::pair<int, std::string>> routes;
  std::vector<std::string> paths;
  std::string site;
};

class PublisherSite : public ::testing::Test, public SampleSite {
 protected:
  void SetUp() override {
    register_all_components();
    reset_game_session();
  }
  void TearDown() override {
    // The engine goes first, while the site still answers.
    engine.reset();
    server.stop();
  }
  // `profile_before` runs between building the engine and loading the scene, so the scene starts
  // with the values it sets. A failed load ends only this helper, not the calling test.
  void launch(const std::string& publisher,
              const std::function<void(ProfileStore&)>& profile_before = {}) {
    EngineOptions o;
    o.profile_path = dir.path() / "profile.db";
    o.publisher_site = publisher;
    engine = std::make_unique<Engine>(o);
    if (profile_before) profile_before(engine->profile());
    ASSERT_TRUE(engine->scenes().load_now("startup"));
  }
  Get_Data_From_Server& server_script() { return *Get_Data_From_Server::find(engine->world()); }
  // Frames until the condition holds (up to about five seconds).
  template <class F>
  bool run_until(F done) {
    // The condition is tested before each step, so one that already holds costs no frame. The
    // sleep gives the server's threads real time to answer.
    for (int i = 0; i < 2500; ++i) {
      if (done()) return true;
      engine->step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  TempFolder dir{"cross_promotion_"};
  std::unique_ptr<Engine> engine;
};

}  // namespace zx::test
