/*
 * Publishes a level button's number and label as described fields.
 */
#include "menus/LevelUnlockedHandler.h"

void LevelUnlockedHandler::describe(zx::Describe<LevelUnlockedHandler>& d) {
  d.field("MyLevel", &LevelUnlockedHandler::MyLevel).field("MyText", &LevelUnlockedHandler::MyText);
}
