/*
 * Checks the shop's price tables and compares them with the menu pages that show the same values.
 * The registered checker picks the table by its label; weapons, robots and store then validate
 * each value and compare the good ones with a field found by its path on the page. Findings go
 * into one shared list instead of stopping at the first, so a single run can report many. A value
 * that fails its own check is not compared with the page.
 */
#include "menus/economy_check.h"

#include <string>
#include <vector>

#include "platform/scene/content_check.h"
#include "platform/scene/scene_file.h"

namespace {

using zx::ContentProblem;
using zx::Json;

// These names serve both as keys under "upgrades" and as object names on the weapon page, so a
// rename must cover both.
constexpr const char* kStats[] = {"clipsize", "damage", "stability"};
constexpr const char* kRegenerate = "; run tools/make_menu_pages.py";

// Lives for one call of the checker: it only borrows the folder, the label and the problem list.
struct Checker {
  const std::filesystem::path& dir;
  const std::string& label;
  std::vector<ContentProblem>& out;

  void problem(const std::string& path, const std::string& what) {
    out.push_back({label, path, what});
  }

  // A whole number of at least `least`, else a problem and nothing.
  const Json* count(const Json& j, const std::string& path, const char* key, int least = 0) {
    if (!j.is_object() || !j.contains(key)) {
      problem(path, std::string("needs \"") + key + "\"");
      return nullptr;
    }
    const Json& v = j[key];
    // The value is read as long long so that one above INT32_MAX is caught here; callers later
    // take prices with get<int>.
    if (!v.is_number_integer() || v.get<long long>() < least || v.get<long long>() > INT32_MAX) {
      problem(path + "/" + key, "expected a whole number of at least " + std::to_string(least));
      return nullptr;
    }
    // Points into the caller's Json, so it is valid only while that stays alive and unchanged.
    return &v;
  }

  // A numbered list: slot 0 null, the others objects. Empty when it is not one.
  const Json* numbered(const Json& file, const char* key) {
    if (!file.is_object() || !file.contains(key) || !file[key].is_array() || file[key].empty() ||
        !file[key][0].is_null()) {
      problem(key, "expected a list whose slot 0 is null (numbers count from 1)");
      return nullptr;
    }
    const Json& list = file[key];
    // A wrong entry is reported but the list is still returned, so its neighbours get checked too.
    for (size_t i = 1; i < list.size(); ++i)
      if (!list[i].is_object())
        problem(std::string(key) + "/" + std::to_string(i), "expected an object");
    return &list;
  }

  // The page made from this table, or a problem.
  std::optional<Json> page(const std::string& name) {
    const std::string file = "templates/" + name + ".json";
    ContentProblem unreadable;
    auto j = zx::read_json_file(dir / file, file, &unreadable);
    // Callers then hold an empty optional and skip the comparisons, while the table's own checks
    // go on.
    if (!j) problem("", "its page " + file + " cannot be read" + kRegenerate);
    return j;
  }

  // The field of a component on the object at `path` below the page's root.
  static const Json* field(const Json& root, const std::string& path, const char* type,
                           const char* name) {
    // Follows one child name per step: "Models/Robot 1/Locked" goes from the root to Models, then
    // Robot 1, then Locked. A name that is not found leaves o null and ends the walk.
    const Json* o = &root;
    size_t start = 0;
    while (o && start < path.size()) {
      const size_t slash = path.find('/', start);
      const std::string part =
          path.substr(start, slash == std::string::npos ? slash : slash - start);
      start = slash == std::string::npos ? path.size() : slash + 1;
      const Json* next = nullptr;
      // With two children of the same name the last one is taken.
      if (o->contains("children"))
        for (const Json& c : (*o)["children"])
          if (c.value("name", "") == part) next = &c;
      o = next;
    }
    if (!o || !o->contains("components")) return nullptr;
    // A component of the right type without the field is passed over, so a later one may still
    // match.
    for (const Json& c : (*o)["components"])
      if (c.value("type", "") == type && c.contains(name)) return &c[name];
    return nullptr;
  }

  void agree(const Json& root, const std::string& page_name, const std::string& path,
             const char* type, const char* name, const Json& wanted, const std::string& what) {
    const Json* shown = field(root, path, type, name);
    // The comparison also looks at the kind of value: the text "250" differs from the number 250.
    // That is why label prices are passed in as strings and the purchase_meta ones as numbers.
    if (!shown || *shown != wanted)
      problem(what, page_name + " shows " + (shown ? shown->dump() : "nothing") + " at " + path +
                        ", the table says " + wanted.dump() + kRegenerate);
  }

  void weapons(const Json& file) {
    const Json* top = count(file, "", "top_level", 1);
    // Checked only for being a whole number of at least 0; the result is not needed below.
    count(file, "", "first_level");
    const Json* list = numbered(file, "weapons");
    if (!list) return;
    const auto root = page("menu_weapon_selection");
    for (size_t n = 1; n < list->size(); ++n) {
      const Json& w = (*list)[n];
      const std::string at = "weapons/" + std::to_string(n);
      const Json* price = count(w, at, "price");
      if (price && root)
        agree(*root, "menu_weapon_selection",
              "Models/Weapon " + std::to_string(n) + "/Locked/Buy/Price", "Text", "text",
              std::to_string(price->get<int>()), at + "/price");
      for (const char* stat : kStats) {
        const Json* prices = w.is_object() && w.contains("upgrades") && w["upgrades"].is_object() &&
                                     w["upgrades"].contains(stat)
                                 ? &w["upgrades"][stat]
                                 : nullptr;
        const std::string sat = at + "/upgrades/" + stat;
        // Index 0 counts too, so a top_level of 3 needs at least 4 prices. Without a valid
        // top_level every row fails.
        bool ok = prices && prices->is_array() && top &&
                  prices->size() > static_cast<size_t>(top->get<int>());
        for (size_t i = 0; ok && i < prices->size(); ++i)
          ok = (*prices)[i].is_number_integer() && (*prices)[i].get<long long>() >= 0 &&
               (*prices)[i].get<long long>() <= INT32_MAX;
        if (!ok) {
          problem(sat, "expected a price of at least 0 for every level up to top_level");
        } else if (root) {
          agree(*root, "menu_weapon_selection", "Upgrade/Weapon " + std::to_string(n) + "/" + stat,
                "inventory", "upgrade_prices", *prices, sat);
        }
      }
    }
  }

  void robots(const Json& file) {
    const Json* list = numbered(file, "robots");
    if (!list) return;
    const auto root = page("menu_character_selection");
    for (size_t n = 1; n < list->size(); ++n) {
      const std::string at = "robots/" + std::to_string(n);
      const Json* price = count((*list)[n], at, "price");
      if (price && root)
        agree(*root, "menu_character_selection",
              "Models/Robot " + std::to_string(n) + "/Locked/Buy/Price", "Text", "text",
              std::to_string(price->get<int>()), at + "/price");
    }
  }

  void store(const Json& file) {
    const auto root = page("menu_store");
    for (auto [key, page_name] :
         {std::pair{"medic_offers", "Medic"}, std::pair{"air_strike_offers", "AirStrike"}}) {
      const Json* list = numbered(file, key);
      // A broken list does not end the check: the other list and the armour price are still looked
      // at.
      if (!list) continue;
      for (size_t n = 1; n < list->size(); ++n) {
        const std::string at = std::string(key) + "/" + std::to_string(n);
        // An offer must hold at least one item, while its price may be 0.
        const Json* items = count((*list)[n], at, "items", 1);
        const Json* price = count((*list)[n], at, "price");
        const std::string buy =
            std::string("Pages/") + page_name + "/Offer " + std::to_string(n) + "/Buy";
        if (items && root)
          agree(*root, "menu_store", buy, "purchase_meta", "number_of_items", *items,
                at + "/items");
        if (price && root)
          agree(*root, "menu_store", buy, "purchase_meta", "price", *price, at + "/price");
      }
    }
    const Json* armour = count(file, "", "armour_price");
    if (armour && root)
      agree(*root, "menu_store", "Pages/Armour/Offer/Buy", "purchase_meta", "price", *armour,
            "armour_price");
  }
};

}  // namespace

void register_economy_check() {
  zx::add_content_checker("economy", [](const std::filesystem::path& dir, const std::string& label,
                                        const Json& file, std::vector<ContentProblem>& out) {
    Checker c{dir, label, out};
    // The whole label must match; a file under another label becomes a problem itself.
    if (label == "economy/weapons.json")
      c.weapons(file);
    else if (label == "economy/robots.json")
      c.robots(file);
    else if (label == "economy/store.json")
      c.store(file);
    else
      c.problem("", "not a table of the shop (weapons, robots or store)");
  });
}
