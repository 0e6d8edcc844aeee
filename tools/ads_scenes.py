"""What the ads bring to the front-end scenes (tools/menu_scenes.py places them), and the
developer scene "AdsLab" with every ad component, the main-menu prompts, the curve slides and a
static-batched prop group.

The ad ids, banner position and links are settings (assets/settings.json, under the AdsIds field
names); the start-up scene's AdsIds leaves them to the settings file.
"""
import ui_kit as ui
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


def video_lock(parent, lock, watch, position=None, where=None, caption=None, nested=False, covers=None):
    """A video lock over something worth unlocking, keyed by its object name `lock`, and its watch
    control `watch`. Laid out (`where`), the lock is a card with a film badge that shakes when
    pressed, and `nested` puts the watch control on the card, so it goes when the lock opens.
    `covers` names the button under the lock: a cover of that name on the lock, earlier in the
    scene than the button, takes its presses until the lock's video has paid out and the lock is
    gone with it."""
    target = parent + "/" + lock
    if where is None:
        return [
            obj(lock, [comp("Button"), comp("RewardedVideoAdCaller"), comp("Image", sprite="video_lock")],
                [obj(covers, [comp("Button")])] if covers else [], position=position),
            call(watch, target, "RewardedVideoAdCaller", "WatchRewardedVideo"),
        ]
    watch_button = ui.button(watch, [ui.binding(target, "RewardedVideoAdCaller", "WatchRewardedVideo")],
                             ui.inside(0.12, 0.08, 0.88, 0.44), "WATCH", "film", ui.PURPLE, 24)
    badge = [ui.icon("Badge", "film", ui.inside(0.36, 0.5, 0.64, 0.9) if caption is None else
                     ui.inside(0.06, 0.55, 0.26, 0.9), ui.GOLD)]
    if caption:
        badge.append(ui.label("Caption", caption, ui.inside(0.28, 0.52, 0.96, 0.92), 20, ui.WHITE, font="Body"))
    if covers:
        # The cover spans the card, clear, and wears its badge: a press on it shakes it.
        badge = [obj(covers, [ui.inside(0, 0, 1, 1), comp("Image", alpha=0.0), comp("Button"), comp("LockedPress")],
                     badge)]
    # Over a button the card is opaque, so the button's caption never shows through the lock.
    lock_obj = obj(lock, [where, comp("Image", color=[0.08, 0.05, 0.16], alpha=1.0 if covers else 0.9, cornerRadius=18),
                          comp("Button"), comp("RewardedVideoAdCaller"), comp("LockedPress")],
                   badge + ([watch_button] if nested else []), position=position)
    return [lock_obj] if nested else [lock_obj, watch_button]


def consumable(parent, name, where=None):
    """A rewarded-video button under `parent` whose reward is the confirmation toast."""
    binding = [{"target": parent + "/" + name, "type": "ConsumeAbleAds", "method": "WatchRewardedVideo"}]
    if where is None:
        return obj(name, [comp("ConsumeAbleAds"), comp("Button", onClick=binding)])
    return ui.button(name, binding, where, None, None, ui.PURPLE, radius=24, extra=[comp("ConsumeAbleAds")],
                     children=[ui.icon("Icon", "film", ui.inside(0.3, 0.5, 0.7, 0.9)),
                               ui.label("Caption", "FREE COINS", ui.inside(0.05, 0.08, 0.95, 0.46), 30)])


def menu_prompts(root="MenuPrompts", laid_out=True):
    """The main menu's privacy notice, back-key prompts and automatic rate prompt."""
    def mb(name, method):
        return call(name, root, "MainMenuButtons", method)
    components = [
        comp("MainMenuButtons", ExistPanel=root + "/ExitPrompt", RateUs=root + "/RatePrompt",
             GDPRPanel=root + "/PrivacyNotice", soundon="volume-up", soundoff="volume-off"),
        comp("more_game", RateusObj=root + "/AutoRatePrompt"),
    ]
    if not laid_out:
        return obj(root, components, [
            obj("ExitPrompt", [comp("Text", text="Leave the game?")],
                [mb("ExitYes", "ExitApplication"), mb("ExitNo", "ClosePanel")], active=False),
            obj("RatePrompt", [comp("Text", text="Enjoying the game? Rate us!")],
                [mb("RateUsNow", "RateUsLink"), mb("RateUsLater", "ClosePanel")], active=False),
            obj("PrivacyNotice", [comp("Text", text="We use advertising ids to show ads.")],
                [mb("AcceptPrivacy", "CloseGDPRPanel"), mb("ReadPrivacyPolicy", "PrivacyPolicyLink")],
                active=False),
            obj("AutoRatePrompt", [comp("Text", text="Rate the game?")],
                [call("RateGame", root, "more_game", "Rate"), call("RateLater", root, "more_game", "Later")],
                active=False),
        ])

    def to(type_name, method):
        return [ui.binding(root, type_name, method)]
    # The privacy notice is a bar along the bottom that leaves the menu usable; the others are
    # centred dialogs.
    privacy = obj("PrivacyNotice", [ui.rect((0, 0), (1, 0), (24, 16), (-24, 136)), comp("Dialog", dim=0)], [
        ui.image("Card", ui.full(), ui.CARD, alpha=0.96, radius=22, pointer=True),
        ui.icon("Icon", "shield", ui.rect((0, 0), (0, 1), (20, 25), (90, -25)), ui.GOLD),
        ui.label("Message", "We use advertising ids to show ads.", ui.rect((0, 0), (1, 1), (110, 20), (-560, -20)),
                 28, ui.WHITE, font="Body", align="Left"),
        ui.button("ReadPrivacyPolicy", to("MainMenuButtons", "PrivacyPolicyLink"),
                  ui.rect((1, 0.5), (1, 0.5), (-530, -36), (-290, 36)), "READ POLICY", "info-circle", ui.GREY, 24),
        ui.button("AcceptPrivacy", to("MainMenuButtons", "CloseGDPRPanel"),
                  ui.rect((1, 0.5), (1, 0.5), (-270, -36), (-30, 36)), "ACCEPT", "check", ui.GREEN, 28),
    ], active=False)
    return obj(root, [ui.full()] + components, [
        ui.dialog("ExitPrompt", "LEAVING?", "Leave the game?", [
            ("ExitYes", "LEAVE", "sign-out", ui.RED, to("MainMenuButtons", "ExitApplication")),
            ("ExitNo", "STAY", "play", ui.GREEN, to("MainMenuButtons", "ClosePanel"))]),
        ui.dialog("RatePrompt", "RATE US", "Enjoying the game? Rate us!", [
            ("RateUsNow", "RATE", "star", ui.ORANGE, to("MainMenuButtons", "RateUsLink")),
            ("RateUsLater", "LATER", "times", ui.GREY, to("MainMenuButtons", "ClosePanel"))]),
        privacy,
        ui.dialog("AutoRatePrompt", "LIKE IT?", "Rate the game?", [
            ("RateGame", "RATE", "star", ui.ORANGE, to("more_game", "Rate")),
            ("RateLater", "LATER", "times", ui.GREY, to("more_game", "Later"))]),
    ])


def menu_links_and_sound(root="MenuPrompts", laid_out=True):
    """Buttons of the main menu panel: the links, the sound switch "sound-ON" and its two sides."""
    if not laid_out:
        return [
            call("MoreGamesLink", root, "MainMenuButtons", "MoreGames"),
            call("RateUsButton", root, "MainMenuButtons", "RateUsPanelOpen"),
            call("PrivacyPolicyLink", root, "MainMenuButtons", "PrivacyPolicyLink"),
            obj("sound-ON", [comp("Image", sprite="sound_on")]),
            call("SoundOff", root, "MainMenuButtons", "SoundHandle", "1"),
            call("SoundOn", root, "MainMenuButtons", "SoundHandle", "2"),
        ]

    def round_button(name, method, x, glyph, color=ui.BLUE, arg=None):
        return ui.round_button(name, [ui.binding(root, "MainMenuButtons", method, arg)], x, 60, glyph, (0, 0), color)
    # Along the bottom left: the sound switch (what it shows now, then off and on) and the links.
    return [
        ui.image("SoundBar", ui.rect((0, 0), (0, 0), (22, 14), (318, 106)), [0.04, 0.05, 0.1], alpha=0.6, radius=46),
        obj("sound-ON", [ui.box(70, 60, 56, 56, (0, 0)), comp("Image", sprite="volume-up", color=ui.GOLD,
                                                               raycastTarget=False)]),
        round_button("SoundOff", "SoundHandle", 160, "volume-off", ui.GREY, "1"),
        round_button("SoundOn", "SoundHandle", 256, "volume-up", ui.GREY, "2"),
        round_button("RateUsButton", "RateUsPanelOpen", 370, "star", ui.ORANGE),
        round_button("MoreGamesLink", "MoreGames", 466, "gamepad", ui.PURPLE),
        round_button("PrivacyPolicyLink", "PrivacyPolicyLink", 562, "info-circle", ui.GREY),
    ]


def ad_test_panel(parent=None, name="AdTestPanel", active=True, where=None):
    """The ad test panel: one button per kind of advertisement; `parent` is the path it sits under.
    Laid out (`where`), it is a card of three rows of three."""
    path = parent + "/" + name if parent else name
    methods = [("InterAdmob", "interadmob"), ("RewardAdmob", "rewardAdmob"), ("CallBaner", "CallBaner"),
               ("PyloAds", "pyloAds"), ("PyloReard", "pyloReard"), ("IronRewarded", "callIronRewarded"),
               ("IronInter", "CallIronInter"), ("ApplovinInt", "CallApplovinInt"), ("ApplovinRew", "CallApplovinRew")]
    if where is None:
        return obj(name, [comp("test")], [call(b, path, "test", m) for b, m in methods], active=active)
    captions = ["ADMOB INTER", "ADMOB VIDEO", "BANNER", "PYLO INTER", "PYLO VIDEO", "IRON VIDEO", "IRON INTER",
                "LOVIN INTER", "LOVIN VIDEO"]
    cells = []
    for k, ((b, m), caption) in enumerate(zip(methods, captions)):
        col, row = k % 3, k // 3
        x0, y0 = 0.04 + col * 0.32, 0.56 - row * 0.26
        cells.append(ui.button(b, [ui.binding(path, "test", m)], ui.inside(x0, y0, x0 + 0.28, y0 + 0.2), caption,
                               None, ui.GREY, 18, radius=12))
    return obj(name, [where, comp("test")], [
        ui.image("Card", ui.full(), ui.CARD, radius=24, pointer=True),
        ui.label("Title", "AD TEST", ui.inside(0.05, 0.82, 0.95, 0.96), 30, ui.GOLD),
    ] + cells, active=active)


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
    """The menu's 3D backdrop: props merged into one static batch, on a field under the sky."""
    def shape(mesh, colour):
        return comp("Renderer", mesh=mesh, color=colour)
    return obj(name, [comp("MeshCombiner")], [
        obj("Ground", [shape("Cube", [0.3, 0.62, 0.3])], position=[0, -3, 20],
            scale=[220, 1, 120]),
        obj("Hammer", [comp("MeshFilter", size=[1, 3, 1]), comp("HammerRotation"), shape("Cube", [0.55, 0.38, 0.22])],
            [obj("Head", [shape("Cube", [0.5, 0.52, 0.58])], position=[0, 1.8, 0],
                 scale=[3, 1.2, 1.2])], position=[7, 0, 8], rotation=[0, 0, -20], scale=[0.6, 4, 0.6]),
        obj("AirBalloon", [comp("MeshFilter", size=[2, 2, 2]), comp("AirBaloonRotation"), shape("Sphere", [0.9, 0.2, 0.25])],
            [obj("Basket", [shape("Cube", [0.55, 0.38, 0.22])],
                 position=[0, -2.4, 0], scale=[0.9, 0.7, 0.9])], position=[-9, 7, 14], scale=[4, 4.4, 4]),
        obj("Ramp", [comp("MeshFilter", size=[6, 1, 3]), shape("Cube", [1.0, 0.52, 0.08])], position=[-6, -1.6, 4],
            rotation=[-18, 20, 0], scale=[5, 0.5, 8]),
    ], position=[0, 0, 10])


def ads_lab():
    # The ids and links come from the settings file, as in the start-up scene.
    return {"objects": ads_services() + [
        obj("Garage", children=video_lock("Garage", "Car3Lock", "Car3Watch") +
            video_lock("Garage", "Car4Lock", "Car4Watch") + [consumable("Garage", "FreeCoins")]),
        ad_test_panel(),
        obj("Placement", [comp("AdCaller", preference="none")]),
        menu_prompts("Menu", laid_out=False),
        obj("MenuButtons", children=menu_links_and_sound("Menu", laid_out=False)),
        obj("Sounds", [comp("AudioSource", clip="bg", loop=True)]),
        obj("SlidePanel", [slide_in()], position=[0, 0, 0]),
        obj("ExamplePanel", [rise_in()], position=[0, 0, 0]),
        menu_backdrop("Props"),
    ]}
