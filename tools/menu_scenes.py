"""The front-end scenes, written by tools/make_levels.py: the splash, the one-scene menu
"Mainmenu" (every panel of the menu in one scene), the "UpGradeLevel" screen, and the scene list.

Object references are paths from the scene root; a button passes its own name to its handler.
"""
import json
import os

import ads_scenes
import ui_kit as ui
from scene_parts import comp, obj

# The scene list. Position 0 is the start-up scene (the stunt drive's "Exit" returns there); the
# stunt levels stand at consecutive positions ("NextLevel" loads position + 1). "MainMenu" is the
# name every caller but the splash uses for the main menu: the same scene data as "Mainmenu".
# The scene-based front end's scenes ("CarSelection", "LevelSelection", "GamePlay") go at the end.
SCENE_LIST = [
    "Splash",
    "Mainmenu",
    {"name": "MainMenu", "file": "Mainmenu"},
    "Level1",
    "Level2",
    "Level3",
    "UpGradeLevel",
    "CarSelection",
    "LevelSelection",
    "GamePlay",
    # The developer scene with every ad component (tools/ads_scenes.py).
    "AdsLab",
]

# Buttons on the main menu that lead out of the one-scene menu (the scene-based front end's
# entry goes here): (button name, target object, component type, method).
MAIN_MENU_EXTRA_BUTTONS = [
    ("CheckpointRace", "MainMenu", "MainScene", "LoadCarSelection"),
    ("PrivacyPolicy", "MainMenu", "MainScene", "PrivacyPopUp"),
    ("RateUs", "MainMenu", "MainScene", "RateUS"),
]

LEVEL_BUTTONS = 9
# The stunt level scenes that exist; the level buttons past them play the last one.
BUILT_LEVELS = 3


def handler(target, type_name, method, arg):
    return [ui.binding(target, type_name, method, arg)]


def text(name, value="", active=True):
    return obj(name, [comp("Text", text=value)], active=active)


def sound_controller():
    """Clicks for the menu's buttons and the background loop."""
    return obj("SoundController", [comp(
        "SoundController", ClickSound="click",
        audioSources=["SoundController/OneShot0", "SoundController/OneShot1"],
        bgSound="SoundController/BgSound")], [
        obj("OneShot0", [comp("AudioSource", playOnAwake=False)]),
        obj("OneShot1", [comp("AudioSource", playOnAwake=False)]),
        obj("BgSound", [comp("AudioSource", clip="bg", loop=True, playOnAwake=True, volume=0.6)]),
    ])


def title_art(name="Logo"):
    """The game's title art, drawn from shapes and text: a ramp, a car leaping off it with speed
    lines behind, and the title over a long shadow."""
    lines = [ui.image("Speed%d" % k, ui.box(-250 - 40 * k, 70 - 26 * k, 150 - 30 * k, 10), ui.WHITE, alpha=0.55,
                      radius=5) for k in range(3)]
    return obj(name, [ui.box(0, 120, 900, 360)], [
        ui.image("Sun", ui.box(300, 110, 170, 170), ui.ORANGE, alpha=0.5, radius=85),
        ui.image("Ramp", ui.box(-190, -40, 380, 60), ui.ORANGE, radius=10, extra=[]),
        ui.image("Car", ui.box(-20, 70, 170, 170), ui.WHITE, sprite="car"),
    ] + lines + [
        ui.label("TitleShadow", "STUNT CAR", ui.box(6, -96, 900, 150), 124, [0.02, 0.02, 0.06]),
    ])


def splash():
    # The ad configuration and services start here, before the menu: AdsIds takes its ids and
    # links from the settings file and stays for the whole run.
    logo = title_art()
    # The ramp leans up towards the car.
    logo["children"][1]["rotation"] = [0, 0, 14]
    return {"objects": [
        obj("SplashScreen", [ui.full(), comp("SpalshScreen")], [
            ui.backdrop(),
            ui.image("Glow", ui.rect((0, 0), (1, 0.3), (0, 0), (0, 0)), [0.12, 0.16, 0.34]),
            logo,
            ui.label("Title", "STUNT CAR", ui.box(0, 30, 900, 150), 124, ui.GOLD),
            ui.label("Tagline", "RAMPS  -  JUMPS  -  NITRO", ui.box(0, -70, 700, 50), 32, ui.SOFT, font="Body"),
            ui.label("Hint", "Touch the screen to start", ui.box(0, -250, 600, 44), 26, ui.SOFT, font="Body"),
        ]),
    ] + ads_scenes.ads_services()}


def upgrade_level():
    def b(name, caption, glyph, color, x):
        return ui.button(name, handler("UpGradeLevel", "Upgradelevels", "OnbuttonClick", name),
                         ui.box(x, -190, 260, 90), caption, glyph, color, size=34)
    return {"objects": [
        # The back key here restarts the screen; the fifth press in a row quits.
        obj("UpGradeLevel", [ui.full(), comp("Upgradelevels"), comp("RestartLevel")], [
            ui.backdrop(),
            ui.icon("Trophy", "trophy", ui.box(0, 170, 170, 170), ui.GOLD),
            ui.label("Heading", "ALL LEVELS DONE!", ui.box(0, 40, 900, 80), 60, ui.GOLD),
            ui.label("ComingSoon", "More levels coming soon", ui.box(0, -40, 900, 60), 36, ui.SOFT, font="Body"),
            b("Home", "HOME", "home", ui.GREEN, -150),
            b("Exit", "EXIT", "sign-out", ui.RED, 150),
        ]),
        sound_controller(),
    ]}


def main_menu_panel():
    def b(name, where, caption=None, glyph=None, color=ui.BLUE, size=30, layout="row"):
        return ui.button(name, handler("MainMenu", "MainMenu", "OnButtunClick", name), where, caption, glyph, color,
                         size, layout)
    extra = {n: [ui.binding(t, ty, m)] for n, t, ty, m in MAIN_MENU_EXTRA_BUTTONS}
    buttons = [
        ui.label("Title", "STUNT CAR", ui.rect((0.5, 1), (0.5, 1), (-420, -150), (420, -40)), 92, ui.GOLD,
                 extra=[]),
        b("Play", ui.box(0, 70, 400, 130), "PLAY", "play", ui.GREEN, 60),
        ui.button("CheckpointRace", extra["CheckpointRace"], ui.box(0, -50, 400, 84), "CHECKPOINT RACE", "flag-checkered",
                  ui.ORANGE, 30),
        ui.button("Showroom", handler("MainMenu", "ShowroomEntry", "OnButtonClick", "Showroom"),
                  ui.box(-135, -170, 130, 110), "SHOWROOM", "car", ui.BLUE, 20, "stack"),
        b("Store", ui.box(0, -170, 130, 110), "UPGRADES", "wrench", ui.BLUE, 20, "stack"),
        b("Credits", ui.box(135, -170, 130, 110), "CREDITS", "info-circle", ui.BLUE, 20, "stack"),
        # The links down the right side.
        b("More", ui.box(-150, 110, 230, 76, (1, 0.5)), "MORE GAMES", "th-large", ui.PURPLE, 24),
        b("Review", ui.box(-150, 20, 230, 76, (1, 0.5)), "REVIEW", "thumbs-up", ui.PURPLE, 24),
        ui.button("RateUs", extra["RateUs"], ui.box(-150, -70, 230, 76, (1, 0.5)), "RATE US", "star", ui.PURPLE, 24),
        ui.button("PrivacyPolicy", extra["PrivacyPolicy"], ui.box(-150, -160, 230, 76, (1, 0.5)), "PRIVACY",
                  "shield", ui.GREY, 24),
        ui.round_button("Exit", handler("MainMenu", "MainMenu", "OnButtunClick", "Exit"), -70, 60, "power-off",
                        (1, 0), ui.RED),
    ]
    # The prompts' links, the sound switch, and a rewarded video for the confirmation alone.
    buttons += ads_scenes.menu_links_and_sound()
    buttons.append(ads_scenes.consumable("MainMenu", "WatchForCoins", ui.box(150, 0, 230, 150, (0, 0.5))))
    return obj("MainMenu", [
        ui.full(),
        comp("MainMenu", MainMenuParent="MainMenu", CreditsMenuParent="CreditsPanel", StoreMunuParent="StorePanel",
             PlayerSelectionmenuParent="PlayerSelection"),
        comp("ShowroomEntry", showroomParent="ShowroomGarage", mainMenuParent="MainMenu"),
        # The way into the scene-based front end (the stats garage) and its links.
        comp("MainScene"),
        ads_scenes.slide_in(),
    ], buttons)


# Where the garage's vehicles stand before the menu camera.
GARAGE_CAR_AT = [0, -0.55, 8]


def player_garage():
    def b(name, where, caption=None, glyph=None, color=ui.BLUE, active=True, size=32):
        return ui.button(name, handler("PlayerSelection", "Playerselection", "OnButtonClick", name), where, caption,
                         glyph, color, size, active=active)
    # The last vehicle carries a video lock over the buy button (drawn over it, taking its presses),
    # shown with that vehicle only: a rewarded video opens it for good.
    last = "Player5"
    buy_at = (0, 62, 300, 88, (0.5, 0))
    lock = ads_scenes.video_lock(
        "PlayerSelection/Display/" + last, last + "VideoLock", "WatchVideo" + last,
        where=ui.box(0, 62, 320, 100, (0.5, 0), order=2), caption="UNLOCK WITH A VIDEO", nested=True, covers="Buy")
    # Each vehicle in its own low-poly model (tools/make_vehicles.py).
    display = [obj("Player%d" % k, [comp("Renderer", mainTexture="player%d" % k, mesh="player%d_display" % k)],
                   lock if "Player%d" % k == last else [], active=k == 0, position=GARAGE_CAR_AT, rotation=[0, 125, 0])
               for k in range(6)]
    return obj("PlayerSelection", [ui.full(), comp(
        "Playerselection", buyButton="PlayerSelection/Buy", playButton="PlayerSelection/Select",
        LevelSelectionParent="LevelSelection", buyPopUp="BuyPopUp", PlayerSelectionMenu="PlayerSelection",
        MainMenuParent="MainMenu", UnsufficentCoinsForPlayerselection="UnsufficentCoinsForPlayerselection",
        PlayerMeshObjs=["PlayerSelection/Display/Player%d" % k for k in range(6)],
        PlayerNameText="PlayerSelection/PlayerName", PlayerPriceDisplayText="PlayerSelection/PlayerPrice"),
        # The stunt levels' car wears the vehicle shown.
        comp("GarageLook", slot="stunt", displays=["PlayerSelection/Display/Player%d" % k for k in range(6)],
             meshes=["player%d" % k for k in range(6)])], [
        obj("Display", children=display),
        ui.title("GARAGE"),
        ui.image("NamePlate", ui.box(0, 175, 520, 136, (0.5, 0)), [0.04, 0.05, 0.1], alpha=0.7, radius=24),
        ui.label("PlayerName", " JET  ::  80km/h", ui.box(0, 205, 500, 60, (0.5, 0)), 40),
        ui.icon("PriceCoin", "coin", ui.box(-110, 145, 44, 44, (0.5, 0)), ui.GOLD),
        ui.label("PlayerPrice", "FREE ", ui.rect((0.5, 0), (0.5, 0), (-80, 120), (200, 170)), 36, ui.GOLD,
                 align="Left"),
        b("Previous", ui.box(90, 0, 110, 110, (0, 0.5)), glyph="chevron-left", color=ui.GREY),
        b("Next", ui.box(-90, 0, 110, 110, (1, 0.5)), glyph="chevron-right", color=ui.GREY),
        b("Select", ui.box(0, 62, 300, 88, (0.5, 0)), "SELECT", "check", ui.GREEN, size=34),
        b("Buy", ui.box(*buy_at), "BUY", "shopping-cart", ui.ORANGE, active=False, size=34),
        ui.back_button("Back", handler("PlayerSelection", "Playerselection", "OnButtonClick", "Back")),
    ], active=False)


def popup(name, component, heading, message, buttons):
    """A popup dialog, hidden at start, whose component answers its buttons by their names:
    `buttons` are (name, caption, icon, colour)."""
    rows = [(b, caption, glyph, color, handler(name, component["type"], "OnButtonClick", b))
            for b, caption, glyph, color in buttons]
    return ui.dialog(name, heading, message, rows, [component])


YES_NO = [("YES", "YES", "check", ui.GREEN), ("NO", "NO", "times", ui.RED)]


def confirmation(name, type_name, heading, message, **fields):
    return popup(name, comp(type_name, **fields), heading, message, YES_NO)


def not_enough_coins(name, return_to, message="Win races and claim your daily bonus to earn more.", ok="Ok"):
    """The insufficient-coins popup that brings back the panel it was opened from."""
    return popup(name, comp("UnsufficentCoinsMenu", UnsufficentMenu=name, returnToPanel=return_to),
                 "NOT ENOUGH COINS", message, [(ok, "OK", "check", ui.BLUE)])


def popups():
    return [
        confirmation("BuyPopUp", "buyPopUP", "BUY THIS VEHICLE?", "The coins are taken from your wallet.",
                     PlayerSelectionMenuParent="PlayerSelection", buyPopUpMenuParent="BuyPopUp",
                     SelectBtn="PlayerSelection/Select", BuyBtn="PlayerSelection/Buy"),
        popup("UnsufficentCoinsForPlayerselection", comp(
            "UnsufficentCoinsForPlayerselection",
            UnsufficentCoinsForPlayerselectionMenu="UnsufficentCoinsForPlayerselection",
            returnToPanel="PlayerSelection"), "NOT ENOUGH COINS", "Win races and claim your daily bonus to earn more.",
            [("ok", "OK", "check", ui.BLUE)]),
        # The upgrade store's insufficient-coins popup.
        not_enough_coins("UnsufficentCoins", "StorePanel"),
    ]


LEVEL_CELL = (180, 120, 24)  # width, height, gap


def level_cell(k):
    """The rectangle of level button k (from 1) in the level panel's grid of three by three."""
    w, h, gap = LEVEL_CELL
    col, row = (k - 1) % 3, (k - 1) // 3
    return ui.box((col - 1) * (w + gap), 60 - row * (h + gap), w, h)


def level_panel():
    # The lock overlays sit over the level buttons under the same names, so a press on a locked
    # level lands on its overlay (a button without a handler), which shakes and clicks. Overlay k
    # waits for the level the button before it plays (the buttons past the last built level all
    # play that one). The last button is opened by a rewarded video instead: its cover belongs to
    # the video lock, which sits with the overlays, before the buttons.
    def lock(k, **fields):
        where = level_cell(k)
        where["fields"]["drawOrder"] = 1
        return obj("Level%d" % k, [where, comp("LockLevels", **fields), comp("Image", color=[0.05, 0.06, 0.12],
                                                                              alpha=0.82, cornerRadius=18),
                                   comp("Button"), comp("LockedPress")],
                   [ui.icon("Icon", "lock", ui.inside(0.3, 0.2, 0.7, 0.8), ui.SOFT)])
    def played_by(k):
        return "Level%d" % min(k, BUILT_LEVELS)
    locks = [lock(1, LocklevelName="Level1", isThisForLevel1=True)]
    locks += [lock(k, LocklevelName=played_by(k - 1)) for k in range(2, LEVEL_BUTTONS)]

    def b(name, where, caption, glyph=None, color=ui.BLUE, size=56):
        return ui.button(name, handler("LevelSelection", "levelSelection", "OnButtonClick", name), where, caption,
                         glyph, color, size)
    level_buttons = [b("Level%d" % k, level_cell(k), str(k)) for k in range(1, LEVEL_BUTTONS + 1)]
    video = level_cell(LEVEL_BUTTONS)
    video["fields"]["drawOrder"] = 2
    locks += ads_scenes.video_lock("LevelSelection/Locks", "Level%dVideoLock" % LEVEL_BUTTONS,
                                   "WatchVideoLevel%d" % LEVEL_BUTTONS, where=video, caption=None, nested=True,
                                   covers="Level%d" % LEVEL_BUTTONS)
    return obj("LevelSelection", [ui.full(), comp(
        "levelSelection", PlayerSelectionMenu="PlayerSelection", LevelSelectionParent="LevelSelection",
        playermeshobgects="PlayerSelection/Display", controllselection_parent="ControlSelection")], [
        ui.backdrop(),
        ui.title("SELECT LEVEL"),
        obj("Locks", children=locks),
        obj("Buttons", children=level_buttons + [
            ui.back_button("Back", handler("LevelSelection", "levelSelection", "OnButtonClick", "Back"))]),
    ], active=False)


def control_panel_and_loading():
    def b(name, where, caption, glyph, color):
        return ui.button(name, handler("ControlSelection", "ControlSelection", "OnButtonClick", name), where,
                         caption, glyph, color, 34, "stack", radius=28)
    return [
        obj("ControlSelection", [ui.full(), comp(
            "ControlSelection", LoadingMenuParent="Loading", LevelSelectionParent="LevelSelection",
            ControlSelectionParent="ControlSelection", TotalCoinsParent="CoinDisplay")], [
            ui.backdrop(),
            ui.title("HOW DO YOU STEER?"),
            b("JoyStickMode", ui.box(-190, -10, 320, 300), "JOYSTICK", "gamepad", ui.BLUE),
            b("ButtonMode", ui.box(190, -10, 320, 300), "BUTTONS", "hand-pointer-o", ui.PURPLE),
            ui.back_button("Back", handler("ControlSelection", "ControlSelection", "OnButtonClick", "Back")),
        ], active=False),
        loading_panel("Loading"),
    ]


def loading_panel(name, *components):
    # A loading screen whose wheel spins while the next scene is on its way.
    return obj(name, [ui.full(), comp("LoadingRotation", LoadinBg=name + "/LoadingBg")] + list(components), [
        ui.backdrop(),
        ui.label("Title", "STUNT CAR", ui.box(0, 190, 900, 120), 84, ui.GOLD),
        ui.image("LoadingBg", ui.box(0, -10, 150, 150), ui.ORANGE, sprite="circle-o-notch"),
        ui.label("LoadingText", "Loading...", ui.box(0, -140, 500, 60), 38, ui.WHITE),
        ui.label("Tip", "Tip: fire the nitrous before a long gap", ui.box(0, -250, 900, 44), 26, ui.SOFT,
                 font="Body"),
    ], active=False)


def upgrade_row(y, key, name, glyph, caption, levels, cost, full_label, buy):
    """One upgrade of the store: its name, the levels bought, its price and its buy button."""
    def b(bname):
        return ui.button(bname, handler("StorePanel", "StoreMenu", "OnButtonClick", bname), ui.box(330, y, 190, 84),
                         "BUY", "shopping-cart", ui.GREEN, 30)
    pips = [ui.image("Slot%d" % k, ui.box(-180 + 56 * k, y - 30, 44, 22), [0.25, 0.28, 0.42], radius=8)
            for k in range(1, 5)]
    return [
        ui.image(key + "Row", ui.box(0, y, 940, 150), ui.CARD, radius=26),
        ui.icon(key + "Icon", glyph, ui.box(-400, y, 90, 90), ui.GOLD),
        ui.label(key + "Name", caption, ui.rect((0.5, 0.5), (0.5, 0.5), (-330, y), (40, y + 50)), 36, align="Left"),
        obj(key + "Slots", children=pips),
        obj(levels[0], children=[ui.image("%s%d" % (levels[1], k), ui.box(-180 + 56 * k, y - 30, 44, 22), ui.GOLD,
                                          radius=8, active=False) for k in range(1, 5)]),
        ui.icon(key + "Coin", "coin", ui.box(90, y, 46, 46), ui.GOLD),
        ui.label(cost, "", ui.rect((0.5, 0.5), (0.5, 0.5), (120, y - 25), (230, y + 25)), 34, ui.GOLD, align="Left"),
        ui.label(full_label, "", ui.rect((0.5, 0.5), (0.5, 0.5), (90, y - 70), (230, y - 36)), 24, ui.GREEN,
                 align="Left"),
        b(buy),
    ]


def upgrade_store():
    return obj("StorePanel", [ui.full(), comp(
        "StoreMenu", MagnetIndicators=["StorePanel/MagnetLevels/M%d" % k for k in range(1, 5)],
        multiplierIndicators=["StorePanel/MultiplierLevels/X%d" % k for k in range(1, 5)],
        unSufficentCoinsParent="UnsufficentCoins", mainMenuParent="MainMenu", StoreMenuParent="StorePanel",
        magnetCostText="StorePanel/MagnetCost", multiplierCostText="StorePanel/MultiplierCost",
        MagnetFull="StorePanel/MagnetFull", MultiplayerFull="StorePanel/MultiplayerFull")], [
        ui.backdrop(),
        ui.title("UPGRADES"),
    ] + upgrade_row(80, "Magnet", "MagnetLevels", "magnet", "Coin magnet", ("MagnetLevels", "M"), "MagnetCost",
                    "MagnetFull", "Magnet")
      + upgrade_row(-110, "Multiplier", "MultiplierLevels", "bolt", "Coin multiplier", ("MultiplierLevels", "X"),
                    "MultiplierCost", "MultiplayerFull", "BuyMultiplier")
      + [ui.back_button("Back", handler("StorePanel", "StoreMenu", "OnButtonClick", "Back"))], active=False)


DAY_REWARDS = [10, 20, 30, 40]


def daily_bonus():
    def day(k):
        x = (k - 2.5) * 190
        return ui.button("day%d" % k, handler("DailyBonus", "dailyBonus", "OnbuttonClick", "day%d" % k),
                         ui.box(x, -40, 170, 190), None, None, ui.BLUE, radius=22, children=[
                             ui.label("Caption", "DAY %d" % k, ui.inside(0.05, 0.72, 0.95, 0.95), 30),
                             ui.icon("Icon", "coin", ui.inside(0.28, 0.34, 0.72, 0.7), ui.GOLD),
                             ui.label("Amount", str(DAY_REWARDS[k - 1]), ui.inside(0.05, 0.06, 0.95, 0.32), 36,
                                      ui.GOLD),
                         ])

    def cover(k):
        # Shown over the days still to come; the next claim's day has none.
        x = (k - 2.5) * 190
        return ui.image("DayLock%d" % k, ui.box(x, -40, 170, 190, order=1), [0.03, 0.04, 0.1], alpha=0.72,
                        radius=22, children=[ui.icon("Icon", "lock", ui.inside(0.3, 0.3, 0.7, 0.7), ui.SOFT)])
    return obj("DailyBonus", [ui.full(), comp("Dialog", dim=0.6),
                              comp("dailyBonus", mainMenu="MainMenu", dailerewardmenu="DailyBonus",
                                   dayLocks=["DailyBonus/DayLocks/DayLock%d" % k for k in range(1, 5)]),
                              ads_scenes.rise_in()], [
        ui.card(w=860, h=450, y=0),
        ui.icon("Gift", "gift", ui.box(-270, 160, 64, 64), ui.GOLD),
        ui.label("Title", "DAILY BONUS", ui.box(30, 160, 460, 70), 46, ui.GOLD),
        ui.label("Message", "Come back every day: each claim pays more.", ui.box(0, 100, 760, 40), 26, ui.SOFT,
                 font="Body"),
    ] + [day(k) for k in range(1, 5)] + [
        obj("DayLocks", children=[cover(k) for k in range(1, 5)]),
        ui.label("Hint", "Tap a day to claim today's coins", ui.box(0, -180, 700, 36), 24, ui.SOFT, font="Body"),
    ])


# The showroom's vehicle texts for index 0, shown until the player browses.
SHOWROOM_FIRST = ("MODEL : Hunter ", "Top speed : 120 kmh", "PRice  :    FREE ")


def showroom():
    def button3d(name, pos, caption, active=True):
        # A slab with its caption on the face the camera sees.
        return obj(name, [comp("BoxCollider", size=[1.2, 0.6, 0.2]), comp("Renderer", mainTexture="button_up")],
                   [obj("Caption", [comp("TextMesh", text=caption, characterSize=0.8, color=ui.INK)],
                        position=[0, -0.02, -0.12])], position=pos, active=active)
    # Each vehicle's own low-poly model (tools/make_vehicles.py), coloured as it is.
    cars = [obj("Car%d" % k, [comp("Renderer", mainTexture="car%d" % k, mesh="car%d_display" % k)], active=k == 0, position=[0, 0.5, 0],
                rotation=[0, 150, 0]) for k in range(6)]
    names = ["next", "previous", "play", "buycar", "wwq"]
    return [
        obj("ShowroomGarage", [comp(
            "carSelection", uiCamera="ShowroomGarage/ShowroomCamera",
            buttonRenders=["ShowroomGarage/%s" % n for n in names], buttonTexture=["button_up", "button_down"],
            buyButton="ShowroomGarage/buycar", playButton="ShowroomGarage/play", buyPopUp="ShowroomBuyPopUp",
            # Play shows the showroom's own loading screen, which starts the race.
            loadingLevelObj="ShowroomLoading", menuObj="MainMenu", unSufficentCoinsPopUp="ShowroomUnsufficentCoins",
            carMeshObjs=["ShowroomGarage/Cars/Car%d" % k for k in range(6)], headingText="ShowroomGarage/Heading",
            carSpeedDisplayText="ShowroomGarage/Speed", carPriceDisplayText="ShowroomGarage/Price"),
            # The race started from here wears the vehicle shown.
            comp("GarageLook", slot="race", displays=["ShowroomGarage/Cars/Car%d" % k for k in range(6)],
                 meshes=["car%d" % k for k in range(6)])], [
            # Its own camera (not the main camera), looking along +Z at the vehicle stand.
            obj("ShowroomCamera", [comp("Camera", fieldOfView=60)], position=[0, 1.5, -8]),
            obj("Stand", [comp("Renderer", mesh="Cylinder", color=[0.3, 0.32, 0.4])], position=[0, 0.2, 0],
                rotation=[0, 0, 90], scale=[0.3, 6, 6]),
            obj("Cars", children=cars),
            obj("Heading", [comp("TextMesh", text=SHOWROOM_FIRST[0], color=ui.GOLD)], position=[0, 3.4, 0]),
            obj("Speed", [comp("TextMesh", text=SHOWROOM_FIRST[1])], position=[0, 2.9, 0]),
            obj("Price", [comp("TextMesh", text=SHOWROOM_FIRST[2])], position=[0, 2.4, 0]),
            button3d("next", [3, 0.5, -2], "NEXT >"),
            button3d("previous", [-3, 0.5, -2], "< PREV"),
            button3d("play", [0, -1.0, -2], "PLAY"),
            button3d("buycar", [0, -1.0, -2], "BUY", active=False),
            button3d("wwq", [3, 2.5, -2], "GARAGE"),
            # What the back key does here.
            ui.label("BackHint", "Back key: main menu", ui.rect((0, 0), (0, 0), (24, 20), (420, 60)), 26, ui.WHITE,
                     font="Body", align="Left"),
        ], active=False),
        confirmation("ShowroomBuyPopUp", "ShowroomBuyPopUp", "BUY THIS CAR?", "The coins are taken from your wallet.",
                     showroomParent="ShowroomGarage", buyPopUpParent="ShowroomBuyPopUp"),
        not_enough_coins("ShowroomUnsufficentCoins", "ShowroomGarage", "This car costs more coins than you have."),
        # The checkpoint race loads 1 s after this screen shows.
        loading_panel("ShowroomLoading", comp("loadScene")),
    ]


def credits_panel():
    lines = ["A stunt car game", "Drive, jump and race for coins", "Physics by Bullet", "Type by Roboto and Font Awesome"]
    names = ["CreditsText", "Line2", "Line3", "Line4"]
    return obj("CreditsPanel", [ui.full(), comp("CreditsMenu", CreditsMenuParent="CreditsPanel",
                                                MainMenuParent="MainMenu")], [
        ui.backdrop(),
        ui.title("CREDITS"),
    ] + [ui.label(n, t, ui.rect((0, 0.5), (0, 0.5), (80, 120 - 70 * k), (720, 170 - 70 * k)), 34 if k == 0 else 28,
                  ui.WHITE if k == 0 else ui.SOFT, font="Body", align="Left") for k, (n, t) in enumerate(zip(names, lines))] + [
        ui.back_button("Back", handler("CreditsPanel", "CreditsMenu", "OnButtonClick", "Back")),
        # The ad test panel, reached from the credits: a developer's tool.
        ads_scenes.ad_test_panel("CreditsPanel", where=ui.rect((1, 0.5), (1, 0.5), (-520, -250), (-40, 230))),
    ], active=False)


def main_menu():
    objects = [
        obj("MenuScreens", [comp(
            "MainMenuScreens", MainMenuParent="MainMenu", LoadingMenuParent="Loading",
            PlayerSelectionParent="PlayerSelection", CredtsMenuParent="CreditsPanel", ByPopupMenuParent="BuyPopUp",
            UnSufficentCoinsMenuParent="UnsufficentCoins", LevelSelectionMenuParent="LevelSelection",
            UnsufficentCoinsForPlayerselectionMenu="UnsufficentCoinsForPlayerselection",
            TotalCoinsParent="CoinDisplay", controllselectionParent="ControlSelection")]),
        main_menu_panel(),
        credits_panel(),
        player_garage(),
    ] + popups() + [level_panel()] + control_panel_and_loading() + [
        # The wallet stays in view over every screen's own backdrop.
        ui.wallet("CoinDisplay", "TotalCoinsText", [comp("TotalCoins", TotalCoinstext="CoinDisplay/TotalCoinsText")],
                  order=5),
        upgrade_store(),
        daily_bonus(),
        sound_controller(),
        # The main menu's prompts, and the interstitial that starts with the menu.
        ads_scenes.menu_prompts(),
        ads_scenes.menu_placement(),
        ads_scenes.menu_backdrop(),
    ] + showroom() + [
        # The camera the menu's backdrop and the garage's vehicles are seen through; after the
        # showroom, whose own camera takes over while it is shown.
        obj("MenuCamera", [comp("Camera", fieldOfView=50)], position=[0, 1.2, 0], rotation=[6, 0, 0]),
    ]
    return {"objects": objects}


def write(root):
    scenes = os.path.join(root, "scenes")
    for name, scene in (("Splash", splash()), ("Mainmenu", main_menu()), ("UpGradeLevel", upgrade_level()),
                        ("AdsLab", ads_scenes.ads_lab())):
        with open(os.path.join(scenes, name + ".json"), "w") as f:
            json.dump(scene, f, indent=1)
            f.write("\n")
    with open(os.path.join(scenes, "scene_list.json"), "w") as f:
        json.dump(SCENE_LIST, f, indent=1)
        f.write("\n")
