#pragma once

// Small components that record what the engine does to them, for the engine tests.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/scene/describe.h"
#include "platform/scene/scene_manager.h"

namespace zx::test {

// Every hook call, as "<object>.<label>:<hook>".
inline std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

class Recorder : public Component {
  ZX_COMPONENT(Recorder)
 public:
  std::string label = "r";
  int value = 0;
  float amount = 0.f;
  std::string text;
  Ref<Object> target;
  Ref<Recorder> buddy;
  std::vector<int> numbers;
  static int total;

  void awake() override { note("awake"); }
  void on_enable() override { note("enable"); }
  void start() override { note("start"); }
  void update() override { note("update"); }
  void late_update() override { note("late"); }
  void fixed_update() override { note("fixed"); }
  void on_disable() override { note("disable"); }
  void on_destroy() override { note("destroy"); }

  void ping() { note("ping"); }
  void set_value(int v) { value = v, note("value " + std::to_string(v)); }
  void add_amount(float f) { amount += f; }
  void say(std::string s) { text = s, note("say " + s); }

  void note(const std::string& what) {
    journal().push_back(object().name() + "." + label + ":" + what);
  }
};

// Quiet: no per-frame notes, so journals stay short.
class Quiet : public Component {
  ZX_COMPONENT(Quiet)
 public:
  int hits = 0;
  void hit() { ++hits; }
};

void register_test_components();

// A temporary content folder with helpers to write files into it.
class TempContent {
 public:
  TempContent();
  ~TempContent();
  const std::filesystem::path& dir() const { return dir_; }
  void write(const std::string& relative, const std::string& text) const;

 private:
  std::filesystem::path dir_;
};

// Journal entries containing `needle`, in order.
std::vector<std::string> journal_with(const std::string& needle);

}  // namespace zx::test
