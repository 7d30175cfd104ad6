/*
 * Registers the button's number by name; it has no other behaviour.
 */
#include "audio/LanguageNumHandler.h"

void LanguageNumHandler::describe(zx::Describe<LanguageNumHandler>& d) {
  d.field("MyNum", &LanguageNumHandler::MyNum);
}
