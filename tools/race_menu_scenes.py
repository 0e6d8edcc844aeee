"""The scene-based front end's screens of the checkpoint race, laid out for a landscape phone:
the stats garage "CarSelection" and the level select "LevelSelection" (tools/make_race.py writes
them with the race's vehicles and levels)."""
import ui_kit as ui
from scene_parts import comp, obj

# The stat bars of the stats garage, with the names a player reads: power gives the top speed,
# torque the acceleration.
STATS = [("PowerBar", "Speed"), ("SuspensionBar", "Suspension"), ("GripBar", "Grip"), ("TorqueBar", "Acceleration")]


def car_selection_scene(vehicles):
    g = "Garage"
    panel = "Canvas/PlayerSelectionMenu"
    first = vehicles[0]

    def b(name, where, caption=None, glyph=None, color=ui.BLUE, active=True, size=32):
        return ui.button(name, [ui.binding(g, "SelectionScene", "OnButtonClick", name)], where, caption, glyph, color,
                         size, active=active)

    def stat(k, bar, caption, value):
        y = 150 - 78 * k
        return [
            ui.label(bar.replace("Bar", "Label"), caption, ui.rect((1, 0.5), (1, 0.5), (-560, y + 4), (-250, y + 40)),
                     28, ui.SOFT, font="Body", align="Left"),
            ui.image(bar.replace("Bar", "Track"), ui.rect((1, 0.5), (1, 0.5), (-560, y - 26), (-60, y - 4)),
                     [0.2, 0.23, 0.36], radius=11),
            obj(bar, [ui.rect((1, 0.5), (1, 0.5), (-560, y - 26), (-60, y - 4)),
                      comp("Image", fillAmount=value, color=ui.GOLD, cornerRadius=11, raycastTarget=False)]),
        ]
    bars = []
    for k, (bar, caption) in enumerate(STATS):
        bars += stat(k, bar, caption, first[1 + k])
    return {"objects": [
        {"name": "Wallet", "components": [{"type": "TotalCoins", "fields": {"TotalCoinstext": "Canvas/CoinPill/Coins"}}]},
        {"name": "Garage", "components": [
            {"type": "SelectionScene", "fields": {
                "buyButton": panel + "/Buy", "playButton": panel + "/Select", "buyPopUp": "Canvas/BuyPopUp",
                "PlayerSelectionMenu": panel, "UnsufficentCoinsForPlayerselection": "Canvas/UnsufficentCoins",
                "PlayerMeshObjs": ["Showroom/" + v[0] for v in vehicles], "CarName": panel + "/CarName",
                "CarPrice": panel + "/CarPrice", "_Power": panel + "/PowerBar",
                "_Suspension": panel + "/SuspensionBar", "_Grip": panel + "/GripBar", "_Torque": panel + "/TorqueBar"}},
            {"type": "SelectionBuyPopUp", "fields": {
                "PlayerSelectionMenuParent": panel, "buyPopUpMenuParent": "Canvas/BuyPopUp",
                "SelectBtn": panel + "/Select", "BuyBtn": panel + "/Buy",
                "UnsufficentCoinsMenu": "Canvas/UnsufficentCoins"}}]},
        # The vehicle on its stand, seen from the front left by the garage's camera.
        obj("GarageCamera", [comp("Camera", fieldOfView=45)], position=[2.2, 1.6, -7], rotation=[8, 0, 0]),
        obj("Floor", [comp("Renderer", mesh="Cylinder", color=[0.22, 0.24, 0.32])], position=[0, -0.05, 0],
            rotation=[0, 0, 90], scale=[0.1, 7, 7]),
        obj("Wall", [comp("Renderer", mesh="Cube", color=[0.1, 0.12, 0.2])], position=[0, 5, 14], scale=[60, 14, 1]),
        obj("Ground", [comp("Renderer", mesh="Cube", color=[0.16, 0.17, 0.22])], position=[0, -0.6, 0],
            scale=[60, 1, 60]),
        # Each vehicle's own low-poly model (tools/make_vehicles.py), the one it races in; the race
        # wears the one shown.
        {"name": "Showroom", "components": [comp("GarageLook", slot="race", displays=["Showroom/" + v[0] for v in vehicles],
                                                 meshes=["race" + v[0][3:] for v in vehicles])], "children": [
            {"name": v[0], "active": k == 0, "rotation": [0, 140, 0], "components": [
                {"type": "Renderer", "fields": {"color": v[7], "mesh": "race%s_display" % v[0][3:], "shadow": 4.2}}]}
            for k, v in enumerate(vehicles)]},
        {"name": "Canvas", "components": [ui.full()], "children": [
            ui.wallet("CoinPill", "Coins", order=5),
            {"name": "PlayerSelectionMenu", "components": [ui.full()], "children": [
                ui.title("CHOOSE YOUR CAR", y=-60, size=48),
                ui.image("StatsCard", ui.rect((1, 0.5), (1, 0.5), (-600, -200), (-30, 262)), [0.04, 0.05, 0.1],
                         alpha=0.75, radius=26),
                ui.label("CarName", first[0], ui.rect((1, 0.5), (1, 0.5), (-560, 200), (-250, 260)), 48, ui.WHITE,
                         align="Left"),
                ui.icon("PriceCoin", "coin", ui.rect((1, 0.5), (1, 0.5), (-236, 210), (-196, 250)), ui.GOLD),
                ui.label("CarPrice", "300 $", ui.rect((1, 0.5), (1, 0.5), (-186, 204), (-60, 256)), 34, ui.GOLD,
                         align="Left"),
            ] + bars + [
                b("Previous", ui.box(80, 30, 100, 100, (0, 0.5)), glyph="chevron-left", color=ui.GREY),
                b("Next", ui.box(-720, 30, 100, 100, (1, 0.5)), glyph="chevron-right", color=ui.GREY),
                b("Select", ui.box(-315, 64, 300, 88, (1, 0)), "SELECT", "check", ui.GREEN),
                b("Buy", ui.box(-315, 64, 300, 88, (1, 0)), "BUY", "shopping-cart", ui.ORANGE, active=False),
                ui.back_button("Back", [ui.binding(g, "SelectionScene", "OnButtonClick", "Back")]),
            ]},
            ui.dialog("BuyPopUp", "BUY THIS CAR?", "The coins are taken from your wallet.", [
                ("YES", "YES", "check", ui.GREEN, [ui.binding(g, "SelectionBuyPopUp", "OnButtonClick", "YES")]),
                ("NO", "NO", "times", ui.RED, [ui.binding(g, "SelectionBuyPopUp", "OnButtonClick", "NO")])]),
            ui.dialog("UnsufficentCoins", "NOT ENOUGH COINS", "Win races to earn more coins.", [
                ("ok", "OK", "check", ui.BLUE, [ui.binding(g, "SelectionBuyPopUp", "OnButtonClick", "ok")])]),
        ]},
    ]}


def level_selection_scene(count):
    w, gap = 200, 30

    def level(k):
        x = (k - (count + 1) / 2.0) * (w + gap)
        return obj("Level%d" % k, [ui.box(x, -10, w, 220), comp("Image", color=ui.BLUE, cornerRadius=24),
                                   comp("Button"),
                                   # A press on a locked level shakes it and clicks.
                                   comp("LockedPress", lock="Canvas/Levels/Level%d/Level" % k, clickSound="Sounds/Click")], [
            ui.label("Caption", "LEVEL", ui.inside(0.05, 0.66, 0.95, 0.9), 30, ui.SOFT),
            ui.label("Number", str(k), ui.inside(0.05, 0.12, 0.95, 0.66), 96),
            # The lock cover over a level that is not open yet.
            ui.image("Level", ui.full(), [0.04, 0.05, 0.12], alpha=0.85, radius=24, children=[
                ui.icon("Icon", "lock", ui.inside(0.25, 0.3, 0.75, 0.7), ui.SOFT)]),
        ])
    return {"objects": [
        {"name": "LevelSelect", "components": [{"type": "SelectLevel", "fields": {
            "Level": ["Canvas/Levels/Level%d" % k for k in range(1, count + 1)], "BtnClick": "Sounds/Click"}}]},
        {"name": "Canvas", "components": [ui.full()], "children": [
            ui.backdrop(),
            ui.title("CHECKPOINT RACE"),
            ui.label("Hint", "Finish a level to open the next one", ui.box(0, -190, 800, 44), 28, ui.SOFT,
                     font="Body"),
            {"name": "Levels", "components": [ui.full()], "children": [level(k) for k in range(1, count + 1)]},
            ui.back_button("Back", [ui.binding("LevelSelect", "SelectLevel", "OnClickBackBtn")]),
        ]},
        {"name": "Sounds", "children": [
            {"name": "Click", "components": [{"type": "AudioSource", "fields": {"clip": "click", "playOnAwake": False}}]}]},
    ]}
