// The game's languages: the language page switches every menu text, the choice holds at the
// next start, and a translation's gaps show the first language's text and are listed.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/ui/localization.h"
#include "platform/ui/text.h"
#include "tests/battle_flow_fixture.h"
#include "tests/menu_test_support.h"

namespace battle_flow {
namespace {

// Runs the menu and a battle in a chosen language and compares label texts with fixed strings,
// then exercises the translation tables on their own. The scene tests open the menu with a
// language number, tap through pages and step the engine after each tap before reading labels.
// Store texts are paths relative to a store's root, so one list serves both the menu's store and
// the battle's. The last test needs no scene: it writes small tables to a temporary folder and
// queries them directly.
class Languages : public BattleFlow {
 protected:
  void open_menu(int language) {
    zx::test::open_menu_scene(engine_, dir_ / "lang.db", {.language = language});
  }
  // Finds hidden objects too, so a hub label can be read while the settings page covers it. A
  // wrong path fails the test but returns an empty string, so the remaining checks still run. The
  // object must carry a Text.
  std::string text(const std::string& path) {
    zx::Object* o = world().find(path, true);
    EXPECT_NE(o, nullptr) << path;
    return o ? o->get_component<zx::Text>()->text : "";
  }
  struct StoreText {
    const char* path;
    const char* text;
  };
  // Turns the store's pages once round with its arrows, checking every text on show.
  void check_store_pages(const std::string& store, const std::vector<StoreText>& texts) {
    std::vector<bool> seen(texts.size(), false);
    // The store has three pages in a ring, Medic, AirStrike and Armour, so three taps on NextPage
    // visit each and end on the starting page.
    for (int turn = 0; turn < 3; ++turn) {
      for (size_t i = 0; i < texts.size(); ++i) {
        zx::Object* o = world().find(store + "/" + texts[i].path);
        // This lookup leaves out hidden objects, so texts of the pages not on show are skipped for
        // this turn.
        if (!o) continue;
        seen[i] = true;
        EXPECT_EQ(text(store + "/" + texts[i].path), texts[i].text)
            << store << " " << texts[i].path;
      }
      tap(store + "/NextPage");
      step();
    }
    // Without this pass a misspelt path would be skipped on every turn and go unnoticed.
    for (size_t i = 0; i < texts.size(); ++i)
      EXPECT_TRUE(seen[i]) << store << " " << texts[i].path << " never shown";
  }
  // Reads the marker's own active flag, so the answer does not depend on the language page being
  // open. Numbers start at 1, and the entry must exist.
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

// The store speaks the language chosen, in the menu and in a battle; prices and counts stay.
TEST_F(Languages, TheStoreSpeaksTheChosenLanguageInTheMenuAndInBattle) {
  const std::vector<StoreText> pages = {
      {"Title", "TIENDA"},
      {"Pages/Medic/Title", "BOTIQUINES"},
      {"Pages/Medic/Offer 1/Caption", "1 BOTIQUÍN"},
      {"Pages/Medic/Offer 1/Buy/Caption", "COMPRAR"},
      {"Pages/Medic/Offer 1/Buy/Price", "250"},
      {"Pages/AirStrike/Title", "ATAQUES AÉREOS"},
      {"Pages/AirStrike/Offer 1/Caption", "1 ATAQUE AÉREO"},
      {"Pages/Armour/Offer/Caption", "BLINDAJE PARA LA PRÓXIMA BATALLA"},
      {"Back/Label", "ATRÁS"},
      {"Play/Label", "JUGAR"},
  };
  open_menu(4);  // Español
  tap("Canvas/MainPage/Store");
  step();
  check_store_pages("Canvas/store_panel", pages);
  tap("Canvas/store_panel/Back");
  step();
  tap("Canvas/MainPage/BuyCoins");
  step();
  EXPECT_EQ(text("Canvas/nec_panel/Caption"), "No tienes monedas suficientes");

  // On into a battle, the language kept from the menu.
  battle_session().level_no = 1;
  ASSERT_TRUE(engine_->scenes().load_now("1"));
  step();
  press_start();
  step();
  // The huge damage loses the battle at once; the 300 frames give the defeat panel time to appear,
  // and its Buy button opens the store.
  player().ApplyDamage(1e6f);
  step(300);
  tap("HUD/Defeat/Buy");
  step();
  check_store_pages("HUD/Store", pages);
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
  // "Back" is only in en.json, so Spanish borrows it; "Nowhere" is in neither table and comes back
  // as the key itself.
  EXPECT_EQ(loc.text("Back"), "Back");
  EXPECT_EQ(loc.text("Nowhere"), "Nowhere");
  // Gaps are counted against the first language's keys, so "Nowhere" is not listed although it was
  // just asked for.
  EXPECT_EQ(loc.missing("es"), std::vector<std::string>{"Back"});
  loc.set_current("de");  // listed without a table: not chosen
  EXPECT_EQ(loc.current(), "es");

  std::vector<zx::ContentProblem> problems;
  zx::check_language_tables(content.path(), "languages/es.json",
                            zx::Json::parse(R"({"Play": "Jugar"})"), problems);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].what.find("\"Back\""), std::string::npos) << problems[0].what;
  // Emptied so that the Spanish gap cannot count against the next check, where the first language,
  // being the yardstick, may lack "Back" without a problem.
  problems.clear();
  zx::check_language_tables(content.path(), "languages/en.json",
                            zx::Json::parse(R"({"Play": "Play"})"), problems);
  EXPECT_TRUE(problems.empty());
}

}  // namespace
}  // namespace battle_flow
