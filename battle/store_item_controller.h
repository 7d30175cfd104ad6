#pragma once

#include "platform/core/assets.h"
#include "platform/scene/describe.h"

class InGameGUI;
class FPSPlayer;

// The battle items the player carries into a battle: holds their counts, feeds them to the
// HUD's item buttons and carries out a use. Lives on the object tagged "store_item_controller".
class store_item_controller : public zx::Component {
  ZX_COMPONENT(store_item_controller)
 public:
  // Below this share of full health (in percent) a medical kit heals.
  static constexpr float kHealBelowPercent = 75.f;
  static constexpr float kMedicHeal = 50.f;
  static constexpr float kMedicMessageSeconds = 2.f;
  // How long the opened kit lies at the robot's feet after a use.
  static constexpr float kMedicKitSeconds = 3.f;

  zx::Ref<zx::Object> player;
  zx::Ref<InGameGUI> gui_script;
  int air_strike_count = 0;
  int medic_pack_count = 0;
  int shield_count = 0;
  zx::TemplateRef jet;
  zx::TemplateRef medicKit;  // the kit dropped where the robot stands when it heals
  zx::Ref<zx::Object> HeliAirStrikeSpawnPos;
  zx::Ref<zx::Object> HeliAirStrikeDestPos;
  zx::Ref<zx::Object> MedicMessagePanel;

  void awake() override;
  void start() override;

  void use_medic_kit();
  void bombard_enemies();
  void calculate_variable_values();
  void consume_air_strike();
  void set_gui_values();
  void OffOanel();

 private:
  FPSPlayer* player_core() const;
  void drop_medic_kit(const FPSPlayer& p);
  InGameGUI* hud();
};
