"""What the ads bring to the front-end scenes (tools/menu_scenes.py places them), and the
developer scene "AdsLab" with every ad component, the main-menu prompts, the curve slides and a
static-batched prop group.

The ad ids, banner position and links are settings (assets/settings.json, under the AdsIds field
names); the start-up scene's AdsIds leaves them to the settings file.
"""
from scene_parts import comp, obj


def call(name, target, type_name, method, arg=None, active=True):
    """A button named `name` that calls TYPE.METHOD on `target`, with `arg` when given."""
    binding = {"target": target, "type": type_name, "method": method}
    if arg is not None:
        binding["arg"] = arg
    return obj(name, [comp("Button", onClick=[binding])], active=active)


def ads_services(**ids):
    """The start-up scene's ad configuration holder (kept across scene loads) and the services."""
    return [
        obj("AdsIds", [comp("AdsIds", **ids)]),
        obj("AdServices", [comp("AdmobIntilization"), comp("WatchVideo"), comp("ToastMessage")]),
    ]


def video_lock_object(lock, position=None, covers=()):
    """A video lock keyed by its object name `lock`. It covers the buttons named in `covers`: a
    cover of the same name, earlier in the scene than the button, takes its presses until the
    lock's video has paid out and the lock is gone with its covers."""
    return obj(lock, [comp("Button"), comp("RewardedVideoAdCaller"), comp("Image", sprite="video_lock")],
               [obj(name, [comp("Button")]) for name in covers], position=position)


def watch_control(watch, lock_path):
    """The control that asks for the video of the lock at `lock_path`."""
    return call(watch, lock_path, "RewardedVideoAdCaller", "WatchRewardedVideo")


def video_lock(parent, lock, watch, position=None, covers=()):
    """A video lock over something worth unlocking, keyed by its object name `lock`, and its watch
    control `watch` beside it."""
    return [video_lock_object(lock, position, covers), watch_control(watch, parent + "/" + lock)]


def consumable(parent, name):
    """A rewarded-video button under `parent` whose reward is the confirmation toast."""
    return obj(name, [comp("ConsumeAbleAds"),
                      comp("Button", onClick=[{"target": parent + "/" + name, "type": "ConsumeAbleAds",
                                               "method": "WatchRewardedVideo"}])])


def menu_prompts(root="MenuPrompts"):
    """The main menu's privacy notice, back-key prompts and automatic rate prompt."""
    def mb(name, method):
        return call(name, root, "MainMenuButtons", method)
    return obj(root, [
        comp("MainMenuButtons", ExistPanel=root + "/ExitPrompt", RateUs=root + "/RatePrompt",
             GDPRPanel=root + "/PrivacyNotice", soundon="sound_on", soundoff="sound_off"),
        comp("more_game", RateusObj=root + "/AutoRatePrompt"),
    ], [
        obj("ExitPrompt", [comp("Text", text="Leave the game?")],
            [mb("ExitYes", "ExitApplication"), mb("ExitNo", "ClosePanel")], active=False),
        obj("RatePrompt", [comp("Text", text="Enjoying the game? Rate us!")],
            [mb("RateUsNow", "RateUsLink"), mb("RateUsLater", "ClosePanel")],
            active=False),
        obj("PrivacyNotice", [comp("Text", text="We use advertising ids to show ads.")],
            [mb("AcceptPrivacy", "CloseGDPRPanel"),
             mb("ReadPrivacyPolicy", "PrivacyPolicyLink")], active=False),
        obj("AutoRatePrompt", [comp("Text", text="Rate the game?")],
            [call("RateGame", root, "more_game", "Rate"), call("RateLater", root, "more_game", "Later")],
            active=False),
    ])


def menu_links_and_sound(root="MenuPrompts"):
    """Buttons of the main menu panel: the links, the sound switch "sound-ON" and its two sides."""
    return [
        call("MoreGamesLink", root, "MainMenuButtons", "MoreGames"),
        call("RateUsButton", root, "MainMenuButtons", "RateUsPanelOpen"),
        call("PrivacyPolicyLink", root, "MainMenuButtons", "PrivacyPolicyLink"),
        obj("sound-ON", [comp("Image", sprite="sound_on")]),
        call("SoundOff", root, "MainMenuButtons", "SoundHandle", "1"),
        call("SoundOn", root, "MainMenuButtons", "SoundHandle", "2"),
    ]


def ad_test_panel(parent=None, name="AdTestPanel", active=True):
    """The ad test panel: one button per kind of advertisement; `parent` is the path it sits under."""
    path = parent + "/" + name if parent else name
    methods = [("InterAdmob", "interadmob"), ("RewardAdmob", "rewardAdmob"), ("CallBaner", "CallBaner"),
               ("PyloAds", "pyloAds"), ("PyloReard", "pyloReard"), ("IronRewarded", "callIronRewarded"),
               ("IronInter", "CallIronInter"), ("ApplovinInt", "CallApplovinInt"), ("ApplovinRew", "CallApplovinRew")]
    return obj(name, [comp("test")], [call(b, path, "test", m) for b, m in methods], active=active)


def menu_placement(name="MenuAds"):
    """The interstitial that starts with the main menu, first network first."""
    return obj(name, [comp("AdCaller", preference="admob")])


def slide_in():
    """Menu panels slide in from the left, covering a quarter of the remaining way each frame."""
    return comp("curveMove", curve=[[0, 0.25], [1, 0.25]], speed=1.0)


def rise_in():
    """A panel rises into place over one second (the identity curve, fed back)."""
    return comp("curveExample", speed=[[0, 0, 1, 1], [4, 4, 1, 1]], transSpeed=1.0, startFrom=[0, -60, 0])


def menu_backdrop(name="MenuBackdrop"):
    """The menu's 3D backdrop: props merged into one static batch."""
    return obj(name, [comp("MeshCombiner")], [
        obj("Hammer", [comp("MeshFilter", size=[1, 3, 1]), comp("HammerRotation")], position=[4, 0, 6]),
        obj("AirBalloon", [comp("MeshFilter", size=[2, 2, 2]), comp("AirBaloonRotation")], position=[-4, 5, 8]),
        obj("Ramp", [comp("MeshFilter", size=[6, 1, 3])], position=[0, -1, 7]),
    ], position=[0, 0, 10])


def ads_lab():
    # The ids and links come from the settings file, as in the start-up scene.
    return {"objects": ads_services() + [
        obj("Garage", children=video_lock("Garage", "Car3Lock", "Car3Watch") +
            video_lock("Garage", "Car4Lock", "Car4Watch") + [consumable("Garage", "FreeCoins")]),
        ad_test_panel(),
        obj("Placement", [comp("AdCaller", preference="none")]),
        menu_prompts("Menu"),
        obj("MenuButtons", children=menu_links_and_sound("Menu")),
        obj("Sounds", [comp("AudioSource", clip="bg", loop=True)]),
        obj("SlidePanel", [slide_in()], position=[0, 0, 0]),
        obj("ExamplePanel", [rise_in()], position=[0, 0, 0]),
        menu_backdrop("Props"),
    ]}
