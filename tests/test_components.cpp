/*
 * Publishes the fields and operations of the two recording components under the names that scenes
 * and operation calls use, and implements the helpers that make a throwaway content folder and
 * filter the shared journal.
 */
#include "tests/test_components.h"

#include <cstdlib>

namespace zx::test {

int Recorder::total = 0;

void Recorder::describe(Describe<Recorder>& d) {
  d.field("label", &Recorder::label)
      .field("value", &Recorder::value)
      .field("amount", &Recorder::amount)
      .field("text", &Recorder::text)
      .field("target", &Recorder::target)
      .field("buddy", &Recorder::buddy)
      .field("numbers", &Recorder::numbers)
      .static_field("total", &Recorder::total)
      .op("ping", &Recorder::ping)
      .op("set_value", &Recorder::set_value)
      .op("add_amount", &Recorder::add_amount)
      .op("say", &Recorder::say);
}

void Quiet::describe(Describe<Quiet>& d) { d.op("hit", &Quiet::hit); }

void register_test_components() {
  registry().add<Recorder>();
  registry().add<Quiet>();
}

TempContent::TempContent() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "zx-content-XXXXXX").string();
  dir_ = mkdtemp(tmpl.data());
}

TempContent::~TempContent() {
  std::error_code ec;
  // The error_code overload reports failure without throwing, which matters in a destructor.
  std::filesystem::remove_all(dir_, ec);
}

void TempContent::write(const std::string& relative, const std::string& text) const {
  const auto file = dir_ / relative;
  std::filesystem::create_directories(file.parent_path());
  // The temporary stream closes at the end of this statement, so the file is complete when write()
  // returns.
  std::ofstream(file) << text;
}

std::vector<std::string> journal_with(const std::string& needle) {
  std::vector<std::string> out;
  for (auto& j : journal())
    if (j.find(needle) != std::string::npos) out.push_back(j);
  return out;
}

}  // namespace zx::test
