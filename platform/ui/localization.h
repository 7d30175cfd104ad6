#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/scene/describe.h"
#include "platform/scene/scene_file.h"

namespace zx {

// The texts of every language, read from content/languages/: "languages.json" lists the
// languages in order ({"languages": [{"code": "en", "name": "English"}, ...]}, the first is
// the one every other falls back to), and "<code>.json" holds one plain table per language,
// {"key": "text", ...}, which a translator edits.
class Localization : public Service {
 public:
  struct Language {
    std::string code;
    std::string name;
  };

  Localization(World& world, std::filesystem::path content_dir);

  const std::vector<Language>& languages() const { return languages_; }
  const std::string& current() const { return current_; }
  // An unknown code leaves the language as it is.
  void set_current(const std::string& code);
  // The text of `key` in the current language, else in the first language, else the key.
  std::string text(const std::string& key) const;
  // Keys of the first language that `code` does not translate.
  std::vector<std::string> missing(const std::string& code) const;
  // Grows by one at every change of language.
  int version() const { return version_; }

  void update(float) override {}

 private:
  std::vector<Language> languages_;
  std::map<std::string, std::map<std::string, std::string>> tables_;
  std::string current_;
  int version_ = 0;
};

// Keeps the Text on its object in the current language.
class LocalizedText : public Component {
  ZX_COMPONENT(LocalizedText)
 public:
  std::string key;

  void on_enable() override { apply(); }
  void update() override;

 private:
  void apply();
  int shown_version_ = -1;
};

// One per language button: makes its language the current one.
class LanguageSetter : public Component {
  ZX_COMPONENT(LanguageSetter)
 public:
  std::string language;

  void set_language();
};

// Keys of the first language missing from each other table, one problem per key.
void check_language_tables(const std::filesystem::path& content_dir, const std::string& label,
                           const Json& file, std::vector<ContentProblem>& out);

}  // namespace zx
