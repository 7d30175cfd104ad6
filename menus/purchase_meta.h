#pragma once

#include "platform/scene/describe.h"
#include "platform/ui/text.h"

// The offer behind a store button: how many items it buys for how many coins. Its label
// shows the price.
class purchase_meta : public zx::Component {
  ZX_COMPONENT(purchase_meta)
 public:
  zx::Ref<zx::Text> text_label;
  int number_of_items = 0;
  int price = 0;

  void start() override;
  // A usable offer: a price of at least 0 and at least one item. The store refuses others.
  bool valid() const { return price >= 0 && number_of_items > 0; }
};
