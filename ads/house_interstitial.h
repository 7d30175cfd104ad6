#pragma once

// The publisher's own full-screen ad is on screen: the menu's slide-ins stand still under it.
struct house_interstitial {
  static inline bool custom_ins_started = false;
};
