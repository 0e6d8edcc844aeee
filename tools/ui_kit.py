"""The look of the front-end screens: rectangles, colours, captions, icons, buttons and dialogs.

Rectangles are in pixels of the 1280x720 reference screen; anchors are fractions of the parent's
rectangle (0,0 bottom left). A widget's caption and icon are children of it, named "Caption" and
"Icon", apart from the widget's own name that handlers and scripts use. Scene-wide text styles:
the display face (Roboto Bold) for titles and captions, the body face (Roboto Regular) for
messages.
"""
from scene_parts import comp, obj

# Colours, r g b in 0..1.
NIGHT = [0.06, 0.08, 0.16]      # screen backdrops
CARD = [0.14, 0.17, 0.3]        # dialog and panel cards
CARD_EDGE = [0.3, 0.36, 0.6]
GREEN = [0.18, 0.72, 0.3]
ORANGE = [1.0, 0.52, 0.08]
BLUE = [0.18, 0.48, 0.95]
PURPLE = [0.55, 0.3, 0.9]
RED = [0.88, 0.22, 0.2]
GREY = [0.38, 0.42, 0.52]
GOLD = [1.0, 0.8, 0.2]
WHITE = [1.0, 1.0, 1.0]
SOFT = [0.78, 0.82, 0.92]       # secondary text
INK = [0.1, 0.1, 0.14]


def v2(p):
    return [float(p[0]), float(p[1]), 0.0]


def rect(anchor_min, anchor_max, offset_min, offset_max, order=None):
    fields = dict(anchorMin=v2(anchor_min), anchorMax=v2(anchor_max), offsetMin=v2(offset_min),
                  offsetMax=v2(offset_max))
    if order:
        fields["drawOrder"] = order
    return comp("RectTransform", **fields)


def box(x, y, w, h, anchor=(0.5, 0.5), order=None):
    """A w x h rectangle centred at (x, y) from the anchor point."""
    return rect(anchor, anchor, (x - w / 2.0, y - h / 2.0), (x + w / 2.0, y + h / 2.0), order)


def full(inset=0, order=None):
    """The parent's whole rectangle, less `inset` pixels on each side."""
    return rect((0, 0), (1, 1), (inset, inset), (-inset, -inset), order)


def inside(x0, y0, x1, y1):
    """Fractions of the parent's rectangle."""
    return rect((x0, y0), (x1, y1), (0, 0), (0, 0))


def label_comp(text, size=30, color=WHITE, font="Display", align="Center"):
    return comp("Text", text=text, fontSize=size, color=color, font=font, alignment=align)


def label(name, text, where, size=30, color=WHITE, font="Display", align="Center", active=True, extra=()):
    return obj(name, [where, label_comp(text, size, color, font, align)] + list(extra), active=active)


def icon(name, glyph, where, color=WHITE, size=0):
    fields = dict(glyph=glyph, color=color)
    if size:
        fields["size"] = size
    return obj(name, [where, comp("Icon", **fields)])


def image(name, where, color, alpha=1.0, radius=0, sprite=None, pointer=False, active=True, extra=(), children=()):
    """A picture; it leaves the pointer to what lies beneath unless `pointer`."""
    fields = dict(color=color, alpha=alpha, raycastTarget=pointer)
    if radius:
        fields["cornerRadius"] = radius
    if sprite:
        fields["sprite"] = sprite
    return obj(name, [where, comp("Image", **fields)] + list(extra), children, active=active)


def backdrop(name="Backdrop", color=NIGHT):
    """A screen's own background, which also keeps presses off what lies beneath."""
    return image(name, full(), color, pointer=True)


def binding(target, type_name, method, arg=None):
    b = {"target": target, "type": type_name, "method": method}
    if arg is not None:
        b["arg"] = arg
    return b


def face(caption=None, glyph=None, size=30, layout="row", caption_color=WHITE, icon_color=WHITE):
    """The caption and icon of a button: side by side ("row"), icon over caption ("stack"), or
    either alone, centred."""
    parts = []
    if glyph and not caption:
        parts.append(icon("Icon", glyph, inside(0.18, 0.18, 0.82, 0.82), icon_color))
    elif caption and not glyph:
        parts.append(label("Caption", caption, inside(0.06, 0.1, 0.94, 0.9), size, caption_color))
    elif layout == "stack":
        parts.append(icon("Icon", glyph, inside(0.25, 0.42, 0.75, 0.92), icon_color))
        parts.append(label("Caption", caption, inside(0.05, 0.06, 0.95, 0.42), size, caption_color))
    elif caption:
        parts.append(icon("Icon", glyph, inside(0.05, 0.2, 0.25, 0.8), icon_color))
        parts.append(label("Caption", caption, inside(0.25, 0.1, 0.95, 0.9), size, caption_color))
    return parts


def button(name, bindings, where, caption=None, glyph=None, color=BLUE, size=30, layout="row", radius=18,
           active=True, extra=(), children=(), caption_color=WHITE, icon_color=WHITE):
    """A raised button named `name` that runs `bindings` (a list of targets) when pressed."""
    button_fields = {"onClick": bindings} if bindings else {}
    return obj(name, [where, comp("Image", color=color, cornerRadius=radius),
                      comp("Button", **button_fields)] + list(extra),
               face(caption, glyph, size, layout, caption_color, icon_color) + list(children), active=active)


def round_button(name, bindings, x, y, glyph, anchor, color=BLUE, size=76, active=True):
    return button(name, bindings, box(x, y, size, size, anchor), glyph=glyph, color=color, radius=size / 2,
                  active=active)


def back_button(name, bindings, caption="BACK"):
    """The way back, at the top left of a screen."""
    return button(name, bindings, box(110, -56, 180, 72, (0, 1)), caption, "arrow-left", GREY, size=28)


def title(text, name="Title", y=-70, size=56, color=GOLD):
    """A screen's title along its top."""
    return label(name, text, rect((0.5, 1), (0.5, 1), (-420, y - 40), (420, y + 40)), size, color)


def card(name="Card", w=640, h=340, y=0, color=CARD):
    return image(name, box(0, y, w, h), color, radius=28, pointer=True,
                 children=[image("Edge", rect((0, 1), (1, 1), (24, -8), (-24, -4)), CARD_EDGE, radius=2)])


def dialog(name, heading, message, buttons, components=(), w=680, h=360, dim=0.6, active=False, extra=()):
    """A centred popup over a dimmed screen: a card, its title, its message and its buttons in a
    row along the bottom. `buttons` are (name, caption, icon, colour, bindings)."""
    children = [card(w=w, h=h)]
    if heading:
        children.append(label("Title", heading, box(0, h / 2.0 - 62, w - 80, 64), 40, GOLD))
    children.append(label("Message", message, box(0, 12, w - 90, 90), 28, SOFT, font="Body"))
    n = len(buttons)
    bw = min(250.0, (w - 80 - (n - 1) * 30) / max(n, 1))
    for k, (bname, caption, glyph, color, bindings) in enumerate(buttons):
        x = (k - (n - 1) / 2.0) * (bw + 30)
        children.append(button(bname, bindings, box(x, -h / 2.0 + 70, bw, 80), caption, glyph, color, size=30))
    return obj(name, [full(), comp("Dialog", dim=dim)] + list(components), children + list(extra), active=active)


def coin_amount(name, text, where, size=34, color=WHITE, counting=False):
    """A coin and the amount beside it: the amount is the label `name`'s text."""
    extra = [comp("CountingLabel")] if counting else []
    return [
        icon("Coin", "coin", rect(where[0], where[1], where[2], (where[2][0] + size * 1.1, where[3][1])), GOLD),
        label(name, text, rect(where[0], where[1], (where[2][0] + size * 1.3, where[2][1]), where[3]), size, color,
              align="Left", extra=extra),
    ]


def wallet(name, text_name, wallet_components=(), text="0", order=None):
    """The coin count at the top right of a screen, in its pill; a purchase rolls it down."""
    pill = rect((1, 1), (1, 1), (-270, -88), (-24, -24))
    return obj(name, [full(order=order)] + list(wallet_components), [
        image("Pill", pill, [0.04, 0.05, 0.1], alpha=0.75, radius=32),
        icon("Coin", "coin", rect((1, 1), (1, 1), (-258, -80), (-210, -32)), GOLD),
        label(text_name, text, rect((1, 1), (1, 1), (-200, -84), (-40, -28)), 36, WHITE, align="Left",
              extra=[comp("CountingLabel")]),
    ])
