#pragma once

// The checks of the price tables in content/economy/ that the menu's shop pages are made from
// (tools/make_menu_pages.py): prices and counts are whole numbers of at least 0, numbered
// lists keep slot 0 empty, every upgrade row has a price for each level it can sell, and the
// pages in content/templates/ show what the tables say.
void register_economy_check();
