#pragma once

#include <vector>

#include "platform/core/assets.h"
#include "platform/scene/describe.h"

class PlayerWeapons;

// The team-deathmatch loadout chooser. While its panel is open the robot cannot be hurt;
// after TimerForLoadOut seconds it equips the chosen loadout and closes.
class LodoutHandler : public zx::Component {
  ZX_COMPONENT(LodoutHandler)
 public:
  bool PlayerCanGetDamage = true;
  float TimerForLoadOut = 3.f;
  std::vector<zx::Ref<zx::Object>> PanelsOfLoadOut;
  std::vector<zx::Ref<zx::Object>> LoadOutButtons;  // each with an image
  // The HUD, told by message to show the weapon button of the loadout.
  zx::Ref<zx::Object> InGameGuiScript;
  zx::SpriteRef SelectedImage;
  zx::SpriteRef DeSelectedImage;
  zx::Ref<PlayerWeapons> PlayerWeaponScript;

  void on_enable() override;
  void on_disable() override;

  void OnLoadOutsPanels(int PrNum);
  void OFFLoadOut();

 private:
  int stored_loadout() const;
  int checked(int loadout) const;
  PlayerWeapons* weapons();
};
