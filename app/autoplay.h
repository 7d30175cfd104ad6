#pragma once

// The autoplay bot: plays the game from the start-up scene to the end of one battle the way a
// player would, through the player's InputControl (or, with `touch`, touches on the HUD's
// on-screen controls) and taps on the UI, never by writing game state. Used by
// `zorvex --autoplay`, the driver's `autoplay on|off`, tests and benchmarks.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "app/autoplay_lookups.h"
#include "app/autoplay_skill.h"
#include "app/autoplay_touch.h"
#include "platform/core/random.h"
#include "platform/core/ref.h"

class AI;
class FPSPlayer;
class InputControl;
class NPCAttack;
class WeaponBehavior;

namespace zx {

class Driver;
class Engine;
class Object;
class ProfileStore;
class World;

enum class AutoplayMode { Campaign, Survival, Tdm };

const char* autoplay_mode_name(AutoplayMode mode);

struct AutoplaySettings {
  AutoplayMode mode = AutoplayMode::Campaign;
  int level = 1;
  uint64_t seed = 1;  // only reported: the world's generator is seeded by the engine
  // Fight through touches on the on-screen stick, look area and buttons instead of writing
  // the player's input state.
  bool touch = false;
  // Battles in a row: after each, the bot goes back to the menu through the results page's
  // buttons (next after a won campaign level, else home) and on to the next battle.
  int battles = 1;
  // Before each battle (the first too), buy the cheapest upgrade of an owned weapon that the
  // coins pay for (app/autoplay_store.h).
  bool buy_upgrades = false;
  // Unscaled seconds one battle may take, from leaving the menu for it to its results; past
  // that the run ends with the outcome "timeout". Bot battles end within minutes.
  double battle_time_limit = 15.0 * 60.0;
  // How well it plays (app/autoplay_skill.h); perfect is the quick all-seeing smoke-test bot.
  AutoplaySkill skill = AutoplaySkill::average;
};

// Command-line values; each returns an error text, or an empty one.
std::string parse_autoplay_mode(std::string_view text, AutoplaySettings& out);
std::string parse_autoplay_level(std::string_view text, AutoplaySettings& out);
std::string parse_autoplay_battles(std::string_view text, AutoplaySettings& out);
std::string parse_autoplay_skill(std::string_view text, AutoplaySettings& out);

struct AutoplayReport {
  AutoplayMode mode = AutoplayMode::Campaign;
  int level = 1;
  uint64_t seed = 1;
  std::string outcome = "unfinished";  // won, lost, timeout or unfinished
  int kills = 0;
  int head_shots = 0;
  int coins_before = 0;
  int coins_after = 0;
  double battle_time = 0.0;  // simulated seconds from the start button to the end
  long long frames = 0;
  int ads_shown = 0;          // video ads the network was asked to show since the last report
  bool double_coins = false;  // the results page's double-coins offer was taken
  // Upgrades bought between battles; reported only when the bot shops.
  std::optional<int> upgrades_bought;
  AutoplaySkill skill = AutoplaySkill::average;
  int deaths = 0;             // times the player's robot was destroyed
  double damage_taken = 0.0;  // hit points lost
  int shots_fired = 0;        // the player's shots, swings and throws
  int hits = 0;               // those shots that struck an enemy
  double hit_rate() const {
    return shots_fired > 0 ? static_cast<double>(hits) / shots_fired : 0.0;
  }
  // By the battle's rules: won or lost.
  bool ended() const { return outcome == "won" || outcome == "lost"; }
  // One "key: value" a line.
  std::string text() const;
};

class Autoplay {
 public:
  enum class Stage { Startup, Menu, Loading, StartPanel, Fight, Results, BackToMenu, Done };

  Autoplay(World& world, ProfileStore& profile, AutoplaySettings settings);

  // Looks at the screen and answers for the next frame; run once per frame, after the frame's
  // late updates.
  void tick();

  Stage stage() const { return stage_; }
  bool finished() const { return stage_ == Stage::Done; }
  const AutoplaySettings& settings() const { return settings_; }
  AutoplayReport report() const;
  // One report a battle: those played so far, and the one under way.
  std::vector<AutoplayReport> reports() const;
  // Lets go of every control (the bot was switched off or the battle is over).
  void release_controls();
  // A scene has loaded: what the bot found on the last one is gone.
  void forget_lookups() { lookups_.forget(); }

  // A step the bot takes in the menu before each battle after the first (and before the first
  // too when it shops), once a frame until it answers true (for instance shopping through the
  // store's pages); the route to the battle goes on from whatever page it leaves showing.
  using MenuStep = std::function<bool(Autoplay&)>;
  void set_between_battles(MenuStep step) { between_battles_ = std::move(step); }
  // The between-battles step bought an upgrade; the reports count them.
  void count_upgrade_bought() { ++upgrades_bought_; }
  // The mode of the battles from the next one on, for a between-battles step that plays
  // several modes in one run.
  void set_mode(AutoplayMode mode) { settings_.mode = mode; }
  // A real tap on the first pressable button bound to the operation (and argument); false
  // when none shows.
  bool press_button(std::string_view operation, const std::optional<int>& argument = {});
  World& world() const { return world_; }
  ProfileStore& profile() const { return profile_; }

 private:
  struct Enemy {
    Ref<Object> object;
    glm::vec3 chest{0.f};
    float distance = 0.f;
    bool looked = false;  // a sight ray was cast
    bool visible = false;
  };

  void startup();
  void menu();
  void loading();
  void start_panel();
  void fight();
  void results();
  void back_to_menu();
  void finish_battle();
  // Past the time limit a battle is given up; true when that happened just now.
  bool timed_out();

  // The menu's way to the battle (app/autoplay_menu.cpp).
  bool press_battle_button();
  bool press_level_button(int level);
  bool turn_level_page();
  // The results page's offers (app/autoplay_ads.cpp): closes a house ad in the way, takes
  // the double-coins offer once and sits through its video; true once nothing is left to do.
  bool offers_done();

  bool has_button(std::string_view operation);
  void start_battle_like_the_menu();
  void enter_battle();
  void finish();

  InputControl* input() const;
  Object* player() const;
  bool view(glm::vec3& origin, glm::vec3& direction);
  std::vector<Enemy> look_for_enemies(const glm::vec3& camera);
  bool sees(const glm::vec3& eye, const Enemy& enemy) const;
  void aim_at(AutoplayIntent& in, const glm::vec3& eye, const glm::vec3& forward,
              const glm::vec3& point, float& error_degrees, float max_turn);
  // The fair bot's fight: only what a player could know (app/autoplay_fair.cpp).
  void fair_fight(FPSPlayer& p, const glm::vec3& eye, const glm::vec3& forward,
                  const glm::vec3& sight);
  void hear_shots(const glm::vec3& me);
  glm::vec3 aim_error_point(const glm::vec3& eye, const glm::vec3& point, double held);
  std::optional<glm::vec3> exploration_goal(const glm::vec3& me);
  // Shots, hits, deaths and damage taken, from the game's own state each frame.
  void count_battle_stats();
  void handle_weapon(AutoplayIntent& in, bool aimed, bool threatened);
  // Hands the intent to the player: written into its input state, or touched in.
  void add_machines(const glm::vec3& camera, std::vector<Enemy>& out);
  void apply_intent(InputControl& in);
  bool touch_controls_ready();
  void out_of_ammo(AutoplayIntent& in);
  void use_medical_kit();
  WeaponBehavior* weapon_in_hand() const;
  bool melee_in_hand() const;
  // The player has a firearm (not the blade, not a grenade) with rounds left to shoot.
  bool gun_with_rounds() const;
  glm::vec3 choose_destination(const Enemy* target, const Enemy* seen, bool want_cover);
  std::optional<glm::vec3> find_cover(const glm::vec3& from, const glm::vec3& threat);
  // A spot on the mesh, nearest the bot first, from which a shot reaches `point`: walking up
  // to a soldier on a tower ends under its deck, where neither side sees the other.
  std::optional<glm::vec3> vantage_point(const glm::vec3& from, const glm::vec3& point);
  // Where to walk from `from` (the robot's middle) to get `point` in sight: a vantage point
  // when it is up above the robot and near, else `ground`, the point's own spot.
  glm::vec3 approach(const glm::vec3& from, const glm::vec3& point, const glm::vec3& ground);
  glm::vec3 on_mesh_below(const glm::vec3& point) const;
  glm::vec3 next_corner(const glm::vec3& from, const glm::vec3& to);
  void walk(AutoplayIntent& in, const glm::vec3& towards, bool strafe);

  World& world_;
  ProfileStore& profile_;
  AutoplaySettings settings_;
  Random random_;
  Stage stage_ = Stage::Startup;
  long long stage_frames_ = 0;
  bool menu_fallback_used_ = false;
  int level_ = 1;  // the campaign level of the battle under way
  std::vector<AutoplayReport> done_;
  bool leaving_results_ = false;  // next or home pressed; the loading panel is on its way
  MenuStep between_battles_;
  bool between_done_ = false;
  int upgrades_bought_ = 0;
  double battle_clock_from_ = -1.0;  // unscaled time the current battle's clock started
  bool timed_out_ = false;

  int coins_before_ = 0;
  bool coins_read_ = false;
  double battle_started_at_ = -1.0;
  double battle_ended_at_ = -1.0;
  bool outcome_won_ = false;
  std::optional<AutoplayReport> final_;
  bool offer_taken_ = false;
  long long offer_frames_ = 0;
  int ads_reported_ = 0;  // video ads counted in earlier reports

  // Fight memory.
  struct GivenUp {
    Ref<Object> enemy;
    double until = 0.0;
  };
  Ref<Object> target_;
  double engaged_since_ = 0.0;
  std::vector<GivenUp> given_up_;
  Ref<Object> aimed_target_;
  float aimed_yaw_ = 0.f;
  float aimed_pitch_ = 0.f;
  std::vector<glm::vec3> path_;
  glm::vec3 path_goal_{0.f};
  double path_at_ = -100.0;
  std::optional<glm::vec3> cover_;
  double cover_at_ = -100.0;
  std::optional<glm::vec3> vantage_;
  glm::vec3 vantage_for_{0.f};  // the point it looks at
  double vantage_at_ = -100.0;
  float strafe_sign_ = 1.f;
  double strafe_until_ = 0.0;
  glm::vec3 last_position_{0.f};
  double stuck_since_ = -1.0;
  glm::vec3 detour_{0.f};
  double detour_until_ = -1.0;
  double medic_at_ = -100.0;
  double switched_at_ = -100.0;    // the bot last took the next weapon for a blade's sake
  double dry_since_ = -1.0;        // the weapon in hand ran out of clip and reserve
  double ammo_asked_at_ = -100.0;  // real time the bot took the HUD's ammunition offer
  bool fired_last_ = false;

  // What the fair bot knows of the enemies: where each was last seen, and when it first came
  // into sight this time (the reaction runs from then).
  struct Sighting {
    Ref<Object> enemy;
    glm::vec3 chest{0.f};
    double first_seen = 0.0;
    double last_seen = 0.0;
  };
  std::vector<Sighting> sightings_;
  struct Heard {
    Ref<NPCAttack> gun;
    int shots = 0;
  };
  std::vector<Heard> guns_heard_;
  std::optional<glm::vec3> heard_from_;  // direction of the last shot heard
  double heard_at_ = -100.0;
  glm::vec3 heard_goal_{0.f};
  Ref<Object> error_target_;
  double aim_held_since_ = 0.0;
  glm::vec2 aim_error_dir_{0.f};
  double aim_error_drawn_at_ = -100.0;
  std::optional<glm::vec3> explore_to_;
  double explore_since_ = -100.0;
  struct Spot {
    glm::vec3 at{0.f};
    double visited = -1e9;
  };
  std::vector<Spot> explore_spots_;  // where soldiers come in and walk their rounds
  bool explore_spots_read_ = false;
  int explore_spot_ = -1;           // the spot under way to, or -1 for a point nearby
  double look_round_until_ = -1.0;  // arrived: turning a full circle before going on

  // Battle figures for the report.
  int stat_shots_ = 0, stat_hits_ = 0, stat_deaths_ = 0;
  double stat_damage_ = 0.0;
  int seen_shots_ = 0, seen_hits_ = 0;
  float seen_damage_ = -1.f;
  int seen_destroyed_ = 0;

  AutoplayLookups lookups_;
  AutoplayIntent intent_;
  std::unique_ptr<AutoplayTouches> touches_;
  // While the on-screen controls are brought up: the weapon to switch back round to.
  Ref<WeaponBehavior> first_weapon_;
  int reveal_taps_ = 0;
  bool controls_up_ = false;
};

// The world service that ticks the bot every frame, so it plays under the command line's loop,
// a driver script's frames and a test's steps alike.
Autoplay& install_autoplay(World& world, ProfileStore& profile, const AutoplaySettings& settings);
// The installed bot, or nullptr; a bot switched off is still found.
Autoplay* find_autoplay(World& world);
void set_autoplay_on(World& world, bool on);

// The driver's "autoplay on [campaign|survival|tdm] [LEVEL] [SKILL]", "autoplay off" and
// "autoplay report". `defaults` apply to a bot the script switches on first.
void add_autoplay_command(Driver& driver, const AutoplaySettings& defaults);

// Runs frames until the bot is done, `frames` have run (none: no limit) or `stop` says so;
// prints the report and returns the exit code: 0 when the battle ended by its rules, else 1.
int run_autoplay(Engine& engine, std::optional<long long> frames, std::ostream& out,
                 const std::function<bool()>& stop = {});

}  // namespace zx
