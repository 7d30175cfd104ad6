#!/usr/bin/env python3
"""Writes the menu's shop pages, content/templates/menu_*.json, from the price tables in
content/economy/: the weapon and robot pages with their prices and upgrade rows, the weapon
upgrade page, the item store with its offers, the coins panel with its gift crate and the
reward panel. A designer changes a table and runs this; `zorvex --check-content` says when a page
and its table disagree.

    tools/make_menu_pages.py [--content DIR]
"""

import argparse
import json
import os

STATS = [("clipsize", "CLIP SIZE"), ("damage", "DAMAGE"), ("stability", "STABILITY")]

PAGE = "#18222eff"
CARD = "#24344aff"
BUTTON = "#2f6fb0ff"
BUY = "#3d8b3dff"
DIM = "#101820e0"
BAR_BACK = "#0c121aff"
BAR = "#e0b030ff"
# The fixed house banners of the weapon stats page: package id, name, colour.
HOUSE_BANNERS = [("com.zorvexpub.arena", "Robot Arena", "#7a2f2fff"),
                 ("com.zorvexpub.drone", "Drone Strike", "#2f5f7aff"),
                 ("com.zorvexpub.brigade", "Tank Brigade", "#4f6a2fff")]
# A full page shows the menu's picture, darkened so its cards and prices read.
PAGE_PICTURE = {"type": "Image", "sprite": "bg_menu", "color": "#4a5666ff", "crop_to_fill": True}


def rect(x=0, y=0, w=0, h=0, stretch=False):
    if stretch:
        return {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [1, 1],
                "anchored_position": [0, 0], "size_delta": [0, 0]}
    return {"type": "RectTransform", "anchor_min": [0.5, 0.5], "anchor_max": [0.5, 0.5],
            "anchored_position": [x, y], "size_delta": [w, h]}


def node(name, components, children=None, active=True, tag=None):
    o = {"name": name, "layer": 5}
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    o["components"] = components
    if children:
        o["children"] = children
    return o


def text(name, x, y, w, h, value, size=26, align=4, extra=None):
    comps = [rect(x, y, w, h), {"type": "Text", "text": value, "font_size": size, "alignment": align}]
    return node(name, comps + (extra or []))


def panel(name, children, active=True, tag=None, color=PAGE, extra=None):
    image = dict(PAGE_PICTURE) if color == PAGE else {"type": "Image", "color": color}
    return node(name, [rect(stretch=True), image] + (extra or []), children, active, tag)


def group(name, children, active=True):
    return node(name, [rect(stretch=True)], children, active)


def binding(target, operation, argument=None):
    b = {"target": target, "operation": operation}
    if argument is not None:
        b["argument"] = argument
    return b


def button(name, x, y, w, h, caption, bindings, color=BUTTON, children=None, extra=None,
           active=True):
    label = node("Label", [rect(stretch=True),
                           {"type": "Text", "text": caption, "font_size": 26, "alignment": 4}])
    comps = [rect(x, y, w, h), {"type": "Image", "color": color},
             {"type": "Button", "on_click": bindings}] + (extra or [])
    return node(name, comps, ([label] if caption else []) + (children or []), active)


def counter(name, x, y, caption, kind, at=""):
    """A caption and a Profile counter label (coins 0, medical kits 2, air strikes 3); `at` is
    the path of its parent inside the template."""
    return node(name, [rect(x, y, 240, 40)], [
        text("Caption", -60, 0, 140, 40, caption, 22, 5),
        node("Value", [rect(80, 0, 100, 40),
                       {"type": "Text", "text": "0", "font_size": 26, "alignment": 3},
                       {"type": "show_values", "fields": {"type": kind}, "text": at + name + "/Value"}]),
    ])


def price_button(name, x, y, price, bindings, extra=None, caption="BUY", active=True):
    """A buy button: its caption, and the plain price on a label of its own."""
    return node(name, [rect(x, y, 240, 70), {"type": "Image", "color": BUY},
                       {"type": "Button", "on_click": bindings}] + (extra or []), [
        text("Caption", -60, 0, 110, 60, caption, 24),
        text("Price", 55, 0, 110, 60, str(price), 28),
    ], active)


def notice():
    return panel("NotEnough", [
        text("Caption", 0, 40, 800, 70, "Not enough coins", 40),
        button("Ok", 0, -80, 220, 70, "OK", [binding("NotEnough", "hide")]),
    ], active=False, color=DIM, extra=[{"type": "ObjectSwitch"},
                                       {"type": "popup_scaling", "initial_scale_factor": 0.3,
                                        "final_scale_factor": 1, "speed": 3}])


def bar(name, x, y):
    """A level bar: five levels fill it."""
    return node(name, [rect(x, y, 300, 24), {"type": "Image", "color": BAR_BACK}], [
        node("Fill", [rect(stretch=True), {"type": "Image", "color": BAR, "image_type": 1}]),
    ])


def weapon_page(table):
    weapons = table["weapons"]
    first, top = table["first_level"], table["top_level"]
    models, views = [], []
    for n in range(1, len(weapons)):
        w = weapons[n]
        base = "Models/Weapon %d" % n
        models.append(node("Weapon %d" % n, [
            rect(0, 40, 620, 320), {"type": "Image", "color": CARD},
            {"type": "guns", "this_weapon_no": n, "locked_obj": base + "/Locked",
             "unlocked_obj": base + "/Unlocked"},
            {"type": "equip_weapon_buttons", "equip_btn_obj": base + "/Unlocked/Equip",
             "equiped_btn_obj": base + "/Unlocked/Equipped", "play_button": "Buttons/Next"},
        ], [
            text("Name", 0, 110, 600, 60, w["name"], 40),
            text("Number", 0, 60, 600, 40, "WEAPON %d OF %d" % (n, len(weapons) - 1), 22),
            group("Locked", [
                text("Lock", 0, -10, 400, 50, "LOCKED", 30),
                price_button("Buy", -140, -95, w["price"],
                             [binding(".", "buy_weapon", {"object": base + "/Locked/Buy/Price"})]),
                # Unlocked for a watched video. What it shows then lies outside this page, which
                # the unlock closes: the menu scene sets panel_to_enable_for_reward.
                button("Video", 140, -95, 240, 70, "", [binding(base + "/Locked/Video", "double_coins_pressed")],
                       color=BUY, children=[text("Label", 0, 0, 230, 60, "WATCH A VIDEO", 24,
                                                 extra=[{"type": "LocalizedText", "key": "WATCH A VIDEO"}])],
                       extra=[{"type": "reward_video_interface", "IsUnlockCarsOrWeapons": True, "num": n,
                               "weapons_count": len(weapons) - 1}]),
            ]),
            group("Unlocked", [
                button("Equip", -150, -95, 240, 70, "EQUIP", [binding(base, "btn_equip")]),
                text("Equipped", -150, -95, 240, 70, "EQUIPPED", 28),
                button("Upgrade", 150, -95, 240, 70, "UPGRADE", [binding(".", "upgrade_weapon", n)]),
            ]),
        ], active=False))
        rows = []
        for i, (stat, caption) in enumerate(STATS):
            row = "Upgrade/Weapon %d/%s" % (n, stat)
            rows.append(node(stat, [
                rect(0, 60 - 100 * i, 1000, 80),
                {"type": "inventory", "inventory_name": stat, "weapon_number": n,
                 "initial_value": first, "final_value": top,
                 "upgrade_price_text": row + "/Price", "upgrade_btn": row + "/Upgrade",
                 "not_enough_coinobj": "NotEnough", "bar_image": row + "/Bar/Fill",
                 "upgrade_prices": w["upgrades"][stat]},
            ], [
                text("Caption", -360, 0, 240, 60, caption, 26, 5),
                bar("Bar", -60, 0),
                text("Price", 190, 0, 160, 60, "0", 28),
                button("Upgrade", 380, 0, 200, 64, "UPGRADE", [binding(row, "upgrade_pressed")]),
            ]))
        views.append(node("Weapon %d" % n, [rect(stretch=True)],
                          [text("Name", 0, 180, 800, 60, w["name"], 36)] + rows, active=False))
    count = len(weapons) - 1
    return panel("Weapon_Selection", [
        text("Title", 0, 300, 800, 70, "CHOOSE YOUR WEAPON", 44),
        counter("Coins", 480, 300, "COINS", 0),
        group("Models", models),
        group("Buttons", [
            button("Prev", -420, 40, 90, 90, "<", [binding(".", "prev_weapon_btn_click")]),
            button("NextWeapon", 420, 40, 90, 90, ">", [binding(".", "next_weapon_btn_click_2")]),
            button("Back", -480, -290, 220, 70, "BACK", [binding(".", "back_pressed")]),
            button("Stats", -160, -290, 220, 70, "STATS", []),
            button("Store", 160, -290, 220, 70, "STORE", [binding(".", "open_store")]),
            button("Next", 480, -290, 220, 70, "NEXT", [binding(".", "next_pressed")]),
        ]),
        panel("Upgrade", [
            text("Title", 0, 300, 800, 70, "UPGRADE", 44),
            counter("Coins", 480, 300, "COINS", 0, "Upgrade/"),
        ] + views + [
            button("Back", -480, -290, 220, 70, "BACK", [binding(".", "back_of_upgrade")]),
        ], active=False),
        notice(),
    ], active=False, extra=[{
        "type": "weapon_selection", "total_weapons": count,
        "guns": [None] + ["Models/Weapon %d" % n for n in range(1, count + 1)],
        "upgrade_guns": [None] + ["Upgrade/Weapon %d" % n for n in range(1, count + 1)],
        "weapon_button": "Buttons", "upgrade_panel": "Upgrade", "not_enough_coinobj": "NotEnough",
    }, {"type": "ObjectSwitch"}])


def robot_page(table):
    robots = table["robots"]
    count = len(robots) - 1
    models, picks = [], []
    for n in range(1, len(robots)):
        r = robots[n]
        base = "Models/Robot %d" % n
        models.append(node("Robot %d" % n, [
            rect(0, 60, 620, 300), {"type": "Image", "color": CARD},
            {"type": "Character", "this_character_no": n, "locked_obj": base + "/Locked",
             "unlocked_obj": base + "/Unlocked"},
            {"type": "equip_character_buttons", "equip_btn_obj": base + "/Unlocked/Equip",
             "equiped_btn_obj": base + "/Unlocked/Equipped"},
        ], [
            text("Name", 0, 100, 600, 60, r["name"], 40),
            text("Number", 0, 50, 600, 40, "ROBOT %d OF %d" % (n, count), 22),
            group("Locked", [
                text("Lock", 0, -10, 400, 50, "LOCKED", 30),
                price_button("Buy", 0, -90, r["price"],
                             [binding(".", "buy_character", {"object": base + "/Locked/Buy/Price"})]),
            ]),
            group("Unlocked", [
                button("Equip", 0, -90, 240, 70, "EQUIP", [binding(base, "btn_equip")]),
                text("Equipped", 0, -90, 240, 70, "EQUIPPED", 28),
            ]),
        ], active=False))
        picks.append(button("Pick %d" % n, (n - (count + 1) / 2) * 130, -170, 110, 70, str(n),
                            [binding(".", "next_character_btn_click", n)]))
    return panel("Character_Selection", [
        text("Title", 0, 300, 800, 70, "CHOOSE YOUR ROBOT", 44),
        counter("Coins", 480, 300, "COINS", 0),
        group("Models", models),
        group("Buttons", [
            button("Prev", -420, 60, 90, 90, "<", [binding(".", "prev_character_btn_click")]),
            button("NextRobot", 420, 60, 90, 90, ">", [binding(".", "next_character_btn_click_2")]),
            group("Picks", picks),
            button("Back", -480, -290, 220, 70, "BACK", [binding(".", "back_pressed")]),
            button("Store", 0, -290, 220, 70, "STORE", [binding(".", "open_store")]),
            button("Next", 480, -290, 220, 70, "PLAY", [binding(".", "next_pressed")]),
        ]),
        notice(),
    ], active=False, extra=[{
        "type": "Character_selection", "total_characters": count,
        "guns": [None] + ["Models/Robot %d" % n for n in range(1, count + 1)],
        "Buttons": [None] + ["Buttons/Picks/Pick %d" % n for n in range(1, count + 1)],
        "character_button": "Buttons", "not_enough_coinobj": "NotEnough",
    }])


def upgrade_page(table):
    weapons = table["weapons"]
    count = len(weapons) - 1
    views = []
    for n in range(1, len(weapons)):
        bars = []
        for i, (stat, caption) in enumerate(STATS):
            path = "Weapon %d/%s" % (n, stat)
            bars.append(node(stat, [
                rect(0, 60 - 100 * i, 900, 80),
                {"type": "bar_fill", "inventory_name": stat, "weapon_number": n,
                 "initial_value": table["first_level"], "final_value": table["top_level"],
                 "bar_image": path + "/Bar/Fill"},
            ], [text("Caption", -300, 0, 240, 60, caption, 26, 5), bar("Bar", 60, 0)]))
        views.append(node("Weapon %d" % n, [rect(stretch=True)],
                          [text("Name", 0, 180, 800, 60, weapons[n]["name"], 36)] + bars,
                          active=False))
    # The publisher's games on fixed banners, one at a time; each opens its store page.
    banners = [node("Banner %d" % (i + 1), [
        rect(200, -290, 560, 80), {"type": "Image", "color": color},
        {"type": "Button", "on_click": [binding(".", "open_link", package)]},
    ], [
        text("Name", -60, 0, 400, 60, name, 30),
        text("Free", 210, 0, 120, 60, "FREE", 24),
    ], active=False) for i, (package, name, color) in enumerate(HOUSE_BANNERS)]
    return panel("Weapon_Upgrade_panel", [
        text("Title", 0, 300, 800, 70, "WEAPON STATS", 44),
    ] + views + banners + [
        button("Back", -480, -290, 220, 70, "BACK", [binding(".", "back_pressed")]),
    ], active=False, extra=[
        # Before the page's own component: the page shows a banner as it opens, after the set
        # has come up hidden.
        {"type": "custom_banner", "banners": ["Banner %d" % (i + 1) for i in range(len(HOUSE_BANNERS))]},
        {"type": "weapons_upgrade", "guns": [None] + ["Weapon %d" % n for n in range(1, count + 1)]},
        {"type": "ObjectSwitch"},
    ])


def offers_page(name, caption, offers, item, buy):
    views = []
    for n in range(1, len(offers)):
        o = offers[n]
        path = "Pages/%s/Offer %d" % (name, n)
        views.append(node("Offer %d" % n, [rect(0, 0, 600, 260), {"type": "Image", "color": CARD}], [
            text("Caption", 0, 60, 560, 60, "%d %s" % (o["items"], item if o["items"] == 1 else item + "S"), 36),
            price_button("Buy", 0, -50, o["price"], [binding(".", buy, {"object": path + "/Buy"})],
                         extra=[{"type": "purchase_meta", "text_label": path + "/Buy/Price",
                                 "number_of_items": o["items"], "price": o["price"]}]),
        ], active=n == 1))
    pre, nxt = {"Medic": ("PreMedicPressed", "NextMedicPressed"),
                "AirStrike": ("PreAirSTrikePressed", "NextAirSTrikePressed")}[name]
    return group(name, [
        text("Title", 0, 180, 800, 60, caption, 36),
        button("PrevOffer", -390, 0, 90, 90, "<", [binding(".", pre)]),
        button("NextOffer", 390, 0, 90, 90, ">", [binding(".", nxt)]),
    ] + views, active=False)


def store_page(table):
    medic, air = table["medic_offers"], table["air_strike_offers"]
    armour = group("Armour", [
        text("Title", 0, 180, 800, 60, "ARMOUR", 36),
        node("Offer", [rect(0, 0, 600, 260), {"type": "Image", "color": CARD}], [
            node("Icon", [rect(-230, 60, 76, 76),
                          {"type": "Image", "sprite": "icon_armour", "raycast_target": False}]),
            text("Caption", 40, 60, 460, 60, "ARMOUR FOR THE NEXT BATTLE", 30),
            price_button("Buy", 0, -50, table["armour_price"],
                         [binding(".", "buy_armour_pack", {"object": "Pages/Armour/Offer/Buy"})],
                         extra=[{"type": "purchase_meta", "text_label": "Pages/Armour/Offer/Buy/Price",
                                 "number_of_items": 1, "price": table["armour_price"]}]),
        ]),
    ], active=False)
    return panel("store_panel", [
        text("Title", 0, 300, 600, 70, "STORE", 44),
        counter("Coins", -400, 230, "COINS", 0),
        counter("Medic", 0, 230, "KITS", 2),
        counter("AirStrike", 400, 230, "STRIKES", 3),
        node("Pages", [rect(0, -10, 1000, 400), {"type": "StorePanels",
                                                 "panels": ["Pages/Medic", "Pages/AirStrike", "Pages/Armour"]}], [
            offers_page("Medic", "MEDICAL KITS", medic, "MEDICAL KIT", "buy_medic_pack"),
            offers_page("AirStrike", "AIR STRIKES", air, "AIR STRIKE", "buy_air_strike_pack"),
            armour,
        ]),
        button("PrevPage", -560, -10, 90, 90, "<<", [binding("Pages", "sub")]),
        button("NextPage", 560, -10, 90, 90, ">>", [binding("Pages", "add")]),
        button("Back", -480, -290, 220, 70, "BACK", [binding(".", "back_pressed")]),
        button("Play", 480, -290, 220, 70, "PLAY", [binding(".", "play_btn_pressed")]),
    ], active=False, tag="store", extra=[{
        "type": "store_selection",
        "MedicPanels": [None] + ["Pages/Medic/Offer %d" % n for n in range(1, len(medic))],
        "AirSTrikePanels": [None] + ["Pages/AirStrike/Offer %d" % n for n in range(1, len(air))],
    }])


def coins_panel():
    # A watched video gives a coin gift, shown in the gift crate over this panel.
    gift = gift_panel()
    return panel("nec_panel", [
        text("Caption", 0, 60, 900, 70, "Not enough coins", 44),
        text("Note", 0, -10, 900, 60, "Win battles to earn more, or watch a video.", 28),
        button("Ok", -150, -120, 220, 70, "OK", [binding(".", "ok_pressed")]),
        button("FreeCoins", 150, -120, 300, 70, "FREE COINS", [binding("FreeCoins", "double_coins_pressed")],
               color=BUY, extra=[{"type": "reward_video_interface", "is_any_panel_to_enable": True,
                                  "how_much_coins_to_give": 50, "panel_to_enable_for_reward": "Gift",
                                  "coins_text": "Gift/Amount"}]),
        gift,
    ], active=False, tag="nec", color=DIM, extra=[{"type": "nec_selection"}])


def reward_panel():
    return panel("reward_panel", [
        text("Caption", 0, 60, 900, 70, "COINS REWARDED", 44),
        counter("Coins", 0, -10, "COINS", 0),
        button("Ok", 0, -120, 220, 70, "OK", [binding(".", "ok_pressed")]),
    ], active=False, color=DIM, extra=[{"type": "reward_coins"}])


def gift_panel():
    """The coin gift's crate, inside the coins panel (paths start there): the glow turns for
    `time` seconds, then the crate's own animator opens it over the amount. Closing shuts it
    again for the next gift."""
    crate = node("Crate", [
        rect(0, 30, 256, 224), {"type": "Image", "sprite": "gift_crate_closed"},
        {"type": "Animator", "enabled": False, "controller": "gift_crate"},
    ], active=False)
    return node("Gift", [
        rect(stretch=True),
        {"type": "Image", "sprite": "gift_glow_1", "crop_to_fill": True},
        {"type": "Animator", "controller": "gift_panel"},
        {"type": "GiftPanelController", "Crate": "Gift/Crate", "time": 1.5},
    ], [
        text("Caption", 0, 250, 900, 70, "A GIFT FOR YOU", 44),
        crate,
        text("Amount", -105, -130, 200, 60, "0", 44, 5),
        text("Coins", 105, -130, 200, 60, "COINS", 32, 3),
        button("Close", 0, -240, 220, 70, "OK", [binding("FreeCoins", "panel_close_button"),
                                                 binding("Gift/Crate", "set_sprite", "gift_crate_closed")]),
    ], active=False)


def localised(page, english):
    """Gives every fixed caption of `page` that the English table holds a LocalizedText, so the
    page shows in the language in use; numbers, prices and counters are left as they are."""
    comps = page["components"]
    for c in list(comps):
        if c.get("type") == "Text" and c["text"] in english and \
                not any(k.get("type") == "LocalizedText" for k in comps):
            comps.append({"type": "LocalizedText", "key": c["text"]})
    for child in page.get("children", []):
        localised(child, english)
    return page


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--content", default=os.path.join(here, "..", "content"))
    args = parser.parse_args()

    def table(name):
        with open(os.path.join(args.content, "economy", name + ".json")) as f:
            return json.load(f)

    weapons, robots, store = table("weapons"), table("robots"), table("store")
    with open(os.path.join(args.content, "languages", "en.json")) as f:
        english = json.load(f)
    pages = {
        "menu_weapon_selection": weapon_page(weapons),
        "menu_character_selection": robot_page(robots),
        "menu_weapon_upgrade": upgrade_page(weapons),
        "menu_store": localised(store_page(store), english),
        "menu_coins": localised(coins_panel(), english),
        "menu_reward": reward_panel(),
    }
    for name, page in pages.items():
        with open(os.path.join(args.content, "templates", name + ".json"), "w") as f:
            json.dump(page, f, indent=2)
            f.write("\n")


if __name__ == "__main__":
    main()
