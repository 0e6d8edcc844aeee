"""The front-end scenes, written by tools/make_levels.py: the splash, the one-scene menu
"Mainmenu" (every panel of the menu in one scene), the "UpGradeLevel" screen, and the scene list.

Object references are paths from the scene root; a button passes its own name to its handler.
"""
import json
import os

import ads_scenes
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


def button(name, target, type_name, method, arg=None, active=True):
    """A UI button named `name` whose click calls TYPE.METHOD on `target` with its own name."""
    binding = {"target": target, "type": type_name, "method": method, "arg": name if arg is None else arg}
    return obj(name, [comp("Button", onClick=[binding])], active=active)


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


def splash():
    # The ad configuration and services start here, before the menu: AdsIds takes its ids and
    # links from the settings file and stays for the whole run.
    return {"objects": [
        obj("SplashScreen", [comp("SpalshScreen")], [
            obj("Logo", [comp("Image", sprite="splash_logo")]),
            text("Title", "STUNT CAR"),
        ]),
    ] + ads_scenes.ads_services()}


def upgrade_level():
    def b(name):
        return button(name, "UpGradeLevel", "Upgradelevels", "OnbuttonClick")
    return {"objects": [
        # The back key here restarts the screen; the fifth press in a row quits.
        obj("UpGradeLevel", [comp("Upgradelevels"), comp("RestartLevel")], [
            text("ComingSoon", "More levels coming soon"),
            b("Home"),
            b("Exit"),
        ]),
        sound_controller(),
    ]}


def main_menu_panel():
    def b(name):
        return button(name, "MainMenu", "MainMenu", "OnButtunClick")
    buttons = [b("Play"), b("Store"),
               button("Showroom", "MainMenu", "ShowroomEntry", "OnButtonClick"),
               b("Credits"), b("More"), b("Review"), b("Exit")]
    # These handlers take no argument.
    buttons += [obj(name, [comp("Button", onClick=[{"target": target, "type": type_name, "method": method}])])
                for name, target, type_name, method in MAIN_MENU_EXTRA_BUTTONS]
    # The prompts' links, the sound switch, and a rewarded video for the confirmation alone.
    buttons += ads_scenes.menu_links_and_sound() + [ads_scenes.consumable("MainMenu", "WatchForCoins")]
    return obj("MainMenu", [
        comp("MainMenu", MainMenuParent="MainMenu", CreditsMenuParent="CreditsPanel", StoreMunuParent="StorePanel",
             PlayerSelectionmenuParent="PlayerSelection"),
        comp("ShowroomEntry", showroomParent="ShowroomGarage", mainMenuParent="MainMenu"),
        # The way into the scene-based front end (the stats garage) and its links.
        comp("MainScene"),
        ads_scenes.slide_in(),
    ], buttons)


def player_garage():
    def b(name, active=True):
        return button(name, "PlayerSelection", "Playerselection", "OnButtonClick", active=active)
    display = [obj("Player%d" % k, [comp("Renderer", mainTexture="player%d" % k, mesh="player%d_display" % k, spin=25)],
                   active=k == 0) for k in range(6)]
    return obj("PlayerSelection", [comp(
        "Playerselection", buyButton="PlayerSelection/Buy", playButton="PlayerSelection/Select",
        LevelSelectionParent="LevelSelection", buyPopUp="BuyPopUp", PlayerSelectionMenu="PlayerSelection",
        MainMenuParent="MainMenu", UnsufficentCoinsForPlayerselection="UnsufficentCoinsForPlayerselection",
        PlayerMeshObjs=["PlayerSelection/Display/Player%d" % k for k in range(6)],
        PlayerNameText="PlayerSelection/PlayerName", PlayerPriceDisplayText="PlayerSelection/PlayerPrice"),
        # The stunt levels' car wears the vehicle shown.
        comp("GarageLook", slot="stunt", displays=["PlayerSelection/Display/Player%d" % k for k in range(6)],
             meshes=["player%d" % k for k in range(6)])], [
        obj("Display", children=display),
        text("PlayerName", " JET  ::  80km/h"),
        text("PlayerPrice", "FREE "),
        b("Previous"), b("Next"), b("Select"), b("Buy", active=False), b("Back"),
    # The last vehicle's display carries a video lock: a rewarded video opens it for good.
    ] + ads_scenes.video_lock("PlayerSelection", "Player5VideoLock", "WatchVideoPlayer5"), active=False)


def popup(name, component, message, buttons):
    """A popup panel, hidden at start, whose component answers its buttons by their names."""
    return obj(name, [component], [text("Message", message)] +
               [button(b, name, component["type"], "OnButtonClick") for b in buttons], active=False)


def confirmation(name, type_name, message, **fields):
    return popup(name, comp(type_name, **fields), message, ["YES", "NO"])


def not_enough_coins(name, return_to, message="Not enough coins"):
    """The insufficient-coins popup ("Ok") that brings back the panel it was opened from."""
    return popup(name, comp("UnsufficentCoinsMenu", UnsufficentMenu=name, returnToPanel=return_to), message, ["Ok"])


def popups():
    return [
        confirmation("BuyPopUp", "buyPopUP", "Buy this vehicle?", PlayerSelectionMenuParent="PlayerSelection",
                     buyPopUpMenuParent="BuyPopUp", SelectBtn="PlayerSelection/Select", BuyBtn="PlayerSelection/Buy"),
        popup("UnsufficentCoinsForPlayerselection", comp(
            "UnsufficentCoinsForPlayerselection",
            UnsufficentCoinsForPlayerselectionMenu="UnsufficentCoinsForPlayerselection",
            returnToPanel="PlayerSelection"), "Not enough coins", ["ok"]),
        # The upgrade store's insufficient-coins popup.
        not_enough_coins("UnsufficentCoins", "StorePanel"),
    ]


def level_panel():
    # The lock overlays sit over the level buttons under the same names, so a press on a locked
    # level lands on its overlay (a button without a handler). Overlay k waits for level k - 1.
    locks = [obj("Level1", [comp("LockLevels", LocklevelName="Level1", isThisForLevel1=True), comp("Button")])]
    locks += [obj("Level%d" % k, [comp("LockLevels", LocklevelName="Level%d" % (k - 1)), comp("Button")])
              for k in range(2, LEVEL_BUTTONS + 1)]

    def b(name):
        return button(name, "LevelSelection", "levelSelection", "OnButtonClick")
    return obj("LevelSelection", [comp(
        "levelSelection", PlayerSelectionMenu="PlayerSelection", LevelSelectionParent="LevelSelection",
        playermeshobgects="PlayerSelection/Display", controllselection_parent="ControlSelection")], [
        obj("Locks", children=locks),
        obj("Buttons", children=[b("Level%d" % k) for k in range(1, LEVEL_BUTTONS + 1)] + [b("Back")]),
    # A video lock over the last level button, with its watch control beside it.
    ] + ads_scenes.video_lock("LevelSelection", "Level%dVideoLock" % LEVEL_BUTTONS, "WatchVideoLevel%d" % LEVEL_BUTTONS),
        active=False)


def control_panel_and_loading():
    def b(name):
        return button(name, "ControlSelection", "ControlSelection", "OnButtonClick")
    return [
        obj("ControlSelection", [comp("ControlSelection", LoadingMenuParent="Loading",
                                      LevelSelectionParent="LevelSelection", ControlSelectionParent="ControlSelection",
                                      TotalCoinsParent="CoinDisplay")],
            [b("JoyStickMode"), b("ButtonMode"), b("Back")], active=False),
        loading_panel("Loading"),
    ]


def loading_panel(name, *components):
    # A loading screen whose wheel spins while the next scene is on its way.
    return obj(name, [comp("LoadingRotation", LoadinBg=name + "/LoadingBg")] + list(components), [
        obj("LoadingBg", [comp("Image", sprite="loading_wheel")]),
        text("LoadingText", "Loading..."),
    ], active=False)


def upgrade_store():
    def b(name):
        return button(name, "StorePanel", "StoreMenu", "OnButtonClick")
    return obj("StorePanel", [comp(
        "StoreMenu", MagnetIndicators=["StorePanel/MagnetLevels/M%d" % k for k in range(1, 5)],
        multiplierIndicators=["StorePanel/MultiplierLevels/X%d" % k for k in range(1, 5)],
        unSufficentCoinsParent="UnsufficentCoins", mainMenuParent="MainMenu", StoreMenuParent="StorePanel",
        magnetCostText="StorePanel/MagnetCost", multiplierCostText="StorePanel/MultiplierCost", MagnetFull="StorePanel/MagnetFull",
        MultiplayerFull="StorePanel/MultiplayerFull")], [
        obj("MagnetLevels", children=[obj("M%d" % k, [comp("Image")], active=False) for k in range(1, 5)]),
        obj("MultiplierLevels", children=[obj("X%d" % k, [comp("Image")], active=False) for k in range(1, 5)]),
        text("MagnetCost"), text("MultiplierCost"), text("MagnetFull"), text("MultiplayerFull"),
        b("Magnet"), b("BuyMultiplier"), b("Back"),
    ], active=False)


def daily_bonus():
    def b(name):
        return button(name, "DailyBonus", "dailyBonus", "OnbuttonClick")
    return obj("DailyBonus", [comp("dailyBonus", mainMenu="MainMenu", dailerewardmenu="DailyBonus",
                                   dayLocks=["DailyBonus/DayLocks/DayLock%d" % k for k in range(1, 5)]),
                              ads_scenes.rise_in()], [
        obj("DayLocks", children=[obj("DayLock%d" % k, [comp("Image")]) for k in range(1, 5)]),
    ] + [b("day%d" % k) for k in range(1, 5)])


# The showroom's vehicle texts for index 0, shown until the player browses.
SHOWROOM_FIRST = ("MODEL : Hunter ", "Top speed : 120 kmh", "PRice  :    FREE ")


def showroom():
    def button3d(name, pos, active=True):
        return obj(name, [comp("BoxCollider", size=[1.2, 0.6, 0.2]), comp("Renderer", mainTexture="button_up")],
                   position=pos, active=active)
    # Each vehicle's own low-poly model (tools/make_vehicles.py), turning slowly on its stand.
    cars = [obj("Car%d" % k, [comp("Renderer", mainTexture="car%d" % k, mesh="car%d_display" % k, spin=25, shadow=4.2)],
                active=k == 0, position=[0, 0.5, 0]) for k in range(6)]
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
            obj("Cars", children=cars),
            obj("Heading", [comp("TextMesh", text=SHOWROOM_FIRST[0])], position=[0, 3.4, 0]),
            obj("Speed", [comp("TextMesh", text=SHOWROOM_FIRST[1])], position=[0, 2.9, 0]),
            obj("Price", [comp("TextMesh", text=SHOWROOM_FIRST[2])], position=[0, 2.4, 0]),
            button3d("next", [3, 0.5, -2]),
            button3d("previous", [-3, 0.5, -2]),
            button3d("play", [0, -1.0, -2]),
            button3d("buycar", [0, -1.0, -2], active=False),
            button3d("wwq", [3, 2.5, -2]),
        ], active=False),
        confirmation("ShowroomBuyPopUp", "ShowroomBuyPopUp", "Buy this car?", showroomParent="ShowroomGarage",
                     buyPopUpParent="ShowroomBuyPopUp"),
        not_enough_coins("ShowroomUnsufficentCoins", "ShowroomGarage", "Not enough coins for this car"),
        # The checkpoint race loads 1 s after this screen shows.
        loading_panel("ShowroomLoading", comp("loadScene")),
    ]


def main_menu():
    objects = [
        obj("MenuScreens", [comp(
            "MainMenuScreens", MainMenuParent="MainMenu", LoadingMenuParent="Loading",
            PlayerSelectionParent="PlayerSelection", CredtsMenuParent="CreditsPanel", ByPopupMenuParent="BuyPopUp",
            UnSufficentCoinsMenuParent="UnsufficentCoins", LevelSelectionMenuParent="LevelSelection",
            UnsufficentCoinsForPlayerselectionMenu="UnsufficentCoinsForPlayerselection",
            TotalCoinsParent="CoinDisplay", controllselectionParent="ControlSelection")]),
        main_menu_panel(),
        obj("CreditsPanel", [comp("CreditsMenu", CreditsMenuParent="CreditsPanel", MainMenuParent="MainMenu")], [
            text("CreditsText", "A stunt car game"),
            button("Back", "CreditsPanel", "CreditsMenu", "OnButtonClick"),
            # The ad test panel, reached from the credits.
            ads_scenes.ad_test_panel("CreditsPanel"),
        ], active=False),
        player_garage(),
    ] + popups() + [level_panel()] + control_panel_and_loading() + [
        obj("CoinDisplay", [comp("TotalCoins", TotalCoinstext="CoinDisplay/TotalCoinsText")], [text("TotalCoinsText")]),
        upgrade_store(),
        daily_bonus(),
        sound_controller(),
        # The main menu's prompts, and the interstitial that starts with the menu.
        ads_scenes.menu_prompts(),
        ads_scenes.menu_placement(),
        ads_scenes.menu_backdrop(),
    ] + showroom()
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
