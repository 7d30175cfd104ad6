/*
 * Loads the language tables once, when the service is built, and answers lookups from memory.
 * Changing the language raises a version number; each LocalizedText compares it with the version
 * it last showed, so labels refetch their text at their next update without being notified.
 * LanguageSetter passes its own language to set_current. check_language_tables works apart from
 * the service, rereading the files to report gaps in a translation.
 */
#include "platform/ui/localization.h"

#include <fstream>

#include "platform/ui/text.h"

namespace zx {

namespace {

// A missing file gives a null value and malformed text a discarded one, since parsing runs with
// exceptions off; neither is an object, so an is_object test catches both.
Json read_json(const std::filesystem::path& p) {
  std::ifstream in(p);
  if (!in) return Json();
  return Json::parse(in, nullptr, false);
}

std::map<std::string, std::string> read_table(const std::filesystem::path& p) {
  std::map<std::string, std::string> out;
  const Json j = read_json(p);
  if (!j.is_object()) return out;
  // Entries that are not strings are dropped, so to text() and missing() they count as absent.
  for (const auto& [k, v] : j.items())
    if (v.is_string()) out[k] = v.get<std::string>();
  return out;
}

}  // namespace

Localization::Localization(World&, std::filesystem::path content_dir) {
  const auto dir = content_dir / "languages";
  const Json list = read_json(dir / "languages.json");
  // contains comes before the lookup because operator[] on a const Json needs a key that exists.
  if (list.is_object() && list.contains("languages") && list["languages"].is_array()) {
    for (const Json& l : list["languages"]) {
      if (!l.is_object() || !l.contains("code") || !l["code"].is_string()) continue;
      Language lang{l["code"].get<std::string>(), l.value("name", l["code"].get<std::string>())};
      // A language without its table is listed but cannot be chosen yet.
      if (std::filesystem::exists(dir / (lang.code + ".json")))
        tables_[lang.code] = read_table(dir / (lang.code + ".json"));
      languages_.push_back(std::move(lang));
    }
  }
  if (!languages_.empty()) current_ = languages_.front().code;
}

void Localization::set_current(const std::string& code) {
  // Leaving the version alone here spares the labels a needless refetch.
  if (code == current_ || !tables_.contains(code)) return;
  current_ = code;
  ++version_;
}

std::string Localization::text(const std::string& key) const {
  auto find = [&](const std::string& code) -> const std::string* {
    auto t = tables_.find(code);
    if (t == tables_.end()) return nullptr;
    auto e = t->second.find(key);
    return e == t->second.end() ? nullptr : &e->second;
  };
  if (const std::string* s = find(current_)) return *s;
  if (!languages_.empty())
    if (const std::string* s = find(languages_.front().code)) return *s;
  return key;
}

// A code with no table at all misses every key of the first language.
std::vector<std::string> Localization::missing(const std::string& code) const {
  std::vector<std::string> out;
  if (languages_.empty()) return out;
  auto f = tables_.find(languages_.front().code);
  if (f == tables_.end()) return out;
  const auto& first = f->second;
  auto t = tables_.find(code);
  for (const auto& [k, v] : first)
    if (t == tables_.end() || !t->second.contains(k)) out.push_back(k);
  return out;
}

void LocalizedText::describe(Describe<LocalizedText>& d) {
  d.field("key", &LocalizedText::key);
}

void LocalizedText::update() {
  const Localization* loc = world().service<Localization>();
  if (loc && loc->version() != shown_version_) apply();
}

void LocalizedText::apply() {
  const Localization* loc = world().service<Localization>();
  Text* text = object().get_component<Text>();
  // Returning before the version is recorded makes update() try again, for instance until the
  // object has a Text.
  if (!loc || !text || key.empty()) return;
  text->set_text(loc->text(key));
  shown_version_ = loc->version();
}

void LanguageSetter::describe(Describe<LanguageSetter>& d) {
  d.field("language", &LanguageSetter::language).op("set_language", &LanguageSetter::set_language);
}

void LanguageSetter::set_language() {
  if (Localization* loc = world().service<Localization>()) loc->set_current(language);
}

void check_language_tables(const std::filesystem::path& content_dir, const std::string& label,
                           const Json& file, std::vector<ContentProblem>& out) {
  if (label.ends_with("languages.json")) return;
  const Json list = read_json(content_dir / "languages" / "languages.json");
  if (!list.is_object() || !list.contains("languages") || list["languages"].empty()) return;
  const std::string first = list["languages"][0].value("code", "");
  // The slash keeps a longer name from passing for the first table: with "en" first,
  // "languages/en.json" is skipped but "languages/xen.json" is checked.
  if (label.ends_with("/" + first + ".json") || label == first + ".json") return;
  if (!file.is_object()) return;
  const auto base = read_table(content_dir / "languages" / (first + ".json"));
  for (const auto& [k, v] : base)
    if (!file.contains(k))
      out.push_back(
          {label, "", "no translation of \"" + k + "\" (the " + first + " text is shown)"});
}

}  // namespace zx
