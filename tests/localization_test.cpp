// The game's languages: the language page switches every menu text, the choice holds at the
// next start, and a translation's gaps show the first language's text and are listed.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/ui/localization.h"
#include "platform/ui/text.h"
#include "tests/battle_flow_fixture.h"

namespace battle_flow {
namespace {

class Languages : public BattleFlow {
 protected:
  void open_menu(int language) {
    engine_.reset();
    reset_statics();
    zx::EngineOptions o;
    o.profile_path = dir_ / "lang.db";
    engine_ = std::make_unique<zx::Engine>(o);
    if (language) engine_->profile().set_int("language_selected", language);
    ASSERT_TRUE(engine_->scenes().load_now("main_menu"));
    step(2);
  }
  std::string text(const std::string& path) {
    zx::Object* o = world().find(path, true);
    EXPECT_NE(o, nullptr) << path;
    return o ? o->get_component<zx::Text>()->text : "";
  }
  bool highlighted(int n) {
    return world()
        .find("Canvas/LanguagePage/Language " + std::to_string(n) + "/Selected", true)
        ->active_self();
  }
};

TEST_F(Languages, TheLanguagePageSwitchesTheMenuAndTheChoiceHolds) {
  open_menu(0);
  EXPECT_TRUE(highlighted(1));
  EXPECT_FALSE(highlighted(4));
  tap("Canvas/LanguagePage/Language 4");  // Español
  step();
  EXPECT_EQ(text("Canvas/MainPage/Play/Label"), "Jugar");
  tap("Canvas/MainPage/Settings");
  step();
  EXPECT_EQ(text("Canvas/SettingsPage/Title"), "Ajustes");
  EXPECT_EQ(text("Canvas/SettingsPage/MusicVolumeLabel"), "Volumen de la música");
  EXPECT_EQ(text("Canvas/MainPage/Language/Label"), "Idioma");

  open_menu(4);
  EXPECT_EQ(text("Canvas/MainPage/Play/Label"), "Jugar");
  tap("Canvas/MainPage/Language");
  step();
  EXPECT_TRUE(highlighted(4));
  EXPECT_FALSE(highlighted(1));
  tap("Canvas/LanguagePage/Language 1");
  step();
  EXPECT_EQ(text("Canvas/MainPage/Play/Label"), "Play");
}

TEST_F(Languages, GapsShowTheFirstLanguageAndAreListed) {
  zx::test::TempFolder content("lang_");
  std::filesystem::create_directories(content / "languages");
  std::ofstream(content / "languages" / "languages.json")
      << R"({"languages": [{"code": "en", "name": "English"}, {"code": "es", "name": "Español"},
                           {"code": "de", "name": "Deutsch"}]})";
  std::ofstream(content / "languages" / "en.json") << R"({"Play": "Play", "Back": "Back"})";
  std::ofstream(content / "languages" / "es.json") << R"({"Play": "Jugar"})";
  zx::World w;
  zx::Localization loc(w, content.path());
  loc.set_current("es");
  EXPECT_EQ(loc.text("Play"), "Jugar");
  EXPECT_EQ(loc.text("Back"), "Back");
  EXPECT_EQ(loc.text("Nowhere"), "Nowhere");
  EXPECT_EQ(loc.missing("es"), std::vector<std::string>{"Back"});
  loc.set_current("de");  // listed without a table: not chosen
  EXPECT_EQ(loc.current(), "es");

  std::vector<zx::ContentProblem> problems;
  zx::check_language_tables(content.path(), "languages/es.json",
                            zx::Json::parse(R"({"Play": "Jugar"})"), problems);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].what.find("\"Back\""), std::string::npos) << problems[0].what;
  problems.clear();
  zx::check_language_tables(content.path(), "languages/en.json",
                            zx::Json::parse(R"({"Play": "Play"})"), problems);
  EXPECT_TRUE(problems.empty());
}

}  // namespace
}  // namespace battle_flow
