"""The six window pictures.

Every shape is drawn as a coverage mask at SS times the final size and
box-filtered down, so edges are smoothed against whatever lies beneath
while pixels wholly inside a shape keep its exact colour. Layers are laid
over each other back to front.
"""

from PIL import Image, ImageDraw, ImageFont

SS = 4  # supersampling factor

FONT_DIR = "/usr/share/fonts/truetype/"
SANS = FONT_DIR + "liberation/LiberationSans-Regular.ttf"
SANS_BOLD = FONT_DIR + "liberation/LiberationSans-Bold.ttf"
LOGO_FONT = FONT_DIR + "dejavu/DejaVuSans-Bold.ttf"

WHITE = (0xFF, 0xFF, 0xFF)
BLACK = (0x00, 0x00, 0x00)
PURPLE = (0x66, 0x00, 0x99)
DISC_YELLOW = (0xCC, 0xCC, 0x00)
LIME_LOGO = (0xE0, 0xE7, 0x1B)
DISC_DARK = (0x54, 0x0D, 0x59)
RULE_GREY = (0xC1, 0xC1, 0xC1)
BAR_LIME = (0xDE, 0xE2, 0x1E)
PILL = (0x67, 0x18, 0x5E)

# Body text is set slightly narrower than the face's natural width so the
# longest line of the explanation keeps a right margin.
BODY_SQUEEZE = 0.9

HEADING = "Tamvo gratis Internet-toegang!"


def _font(path, size):
    return ImageFont.truetype(path, max(1, round(size)))


_ratio_cache = {}


def _ratio(path, probe):
    """Height of the probe letter's ink above the baseline, per unit of size."""
    key = (path, probe)
    if key not in _ratio_cache:
        font = ImageFont.truetype(path, 1000)
        _ratio_cache[key] = -font.getbbox(probe, anchor="ls")[1] / 1000.0
    return _ratio_cache[key]


class Canvas:
    """A picture built from (colour, mask) layers over a plain ground."""

    def __init__(self, width, height, ground):
        self.width = width
        self.height = height
        self.ground = ground
        self.layers = []

    def mask(self):
        return Image.new("L", (self.width * SS, self.height * SS), 0)

    def add(self, colour, mask):
        self.layers.append((colour, mask))

    def render(self):
        img = Image.new("RGB", (self.width, self.height), self.ground)
        for colour, mask in self.layers:
            small = mask.reduce(SS) if mask.size != img.size else mask
            img = Image.composite(Image.new("RGB", img.size, colour), img, small)
        return img


def text_mask(canvas, text, path, cap_px, left, baseline, width=None, squeeze=1.0, x_height_px=None):
    """Mask holding text whose ink starts at column `left` with its baseline
    on row `baseline`; the capital (or, given x_height_px, the x) is that many
    pixels high. With width, the ink is stretched to exactly that many columns.
    """
    if x_height_px is not None:
        size = x_height_px * SS / _ratio(path, "x")
    else:
        size = cap_px * SS / _ratio(path, "H")
    font = _font(path, size)
    pad = int(size)
    advance = int(font.getlength(text)) + 2 * pad
    strip = Image.new("L", (advance, 3 * pad), 0)
    base_y = 2 * pad
    ImageDraw.Draw(strip).text((pad, base_y), text, font=font, fill=255, anchor="ls")
    x0, _, x1, _ = strip.getbbox()
    strip = strip.crop((x0, 0, x1, strip.height))
    target_w = width * SS if width is not None else round(strip.width * squeeze)
    if target_w != strip.width:
        strip = strip.resize((target_w, strip.height), Image.LANCZOS)
    mask = canvas.mask()
    # The baseline lies on the lower edge of row `baseline`.
    mask.paste(strip, (left * SS, (baseline + 1) * SS - base_y))
    return mask


# --- the logo -----------------------------------------------------------

# Logo geometry in splash pixels: (letter, left, right, top); every letter
# sits on the baseline at row 101. Capital rows 33..101, lower case 51..101.
LOGO_LETTERS = [
    ("T", 0, 50, 33),
    ("a", 55, 98, 51),
    ("m", 113, 174, 51),
    ("v", 178, 218, 51),
    ("o", 222, 259, 51),
]
LOGO_BASELINE = 101
LOGO_W, LOGO_H = 290, 102  # columns 0..289, rows 0..101
BLOCK_LEFT = 106
CORNER_RADIUS = 12
DISC = (265, 77, 289, 101)  # inclusive pixel box


def _glyph(letter, w, h):
    """The letter's ink stretched to fill a w x h box exactly."""
    font = ImageFont.truetype(LOGO_FONT, 800)
    img = Image.new("L", (1000, 1000), 0)
    ImageDraw.Draw(img).text((100, 900), letter, font=font, fill=255, anchor="ls")
    img = img.crop(img.getbbox())
    return img.resize((w, h), Image.LANCZOS)


def logo_masks(scale_w, scale_h):
    """Masks (block, dark letters, cut-out letters, disc) of the logo at SS
    times the given output size, as nested layers: the block holds the
    cut-out letters and the disc."""
    full_w, full_h = LOGO_W * SS * 4, LOGO_H * SS * 4  # drawn finer, then scaled
    k = SS * 4

    def blank():
        return Image.new("L", (full_w, full_h), 0)

    block = blank()
    d = ImageDraw.Draw(block)
    r = CORNER_RADIUS * k
    right = LOGO_W * k - 1
    d.rectangle((BLOCK_LEFT * k, 0, right - r, full_h - 1), fill=255)
    d.rectangle((BLOCK_LEFT * k, r, right, full_h - 1), fill=255)
    d.pieslice((right - 2 * r, 0, right, 2 * r), 270, 360, fill=255)

    dark = blank()
    light = blank()
    for letter, left, right_col, top in LOGO_LETTERS:
        w = (right_col + 1 - left) * k
        h = (LOGO_BASELINE + 1 - top) * k
        target = light if left >= BLOCK_LEFT else dark
        target.paste(_glyph(letter, w, h), (left * k, top * k))

    disc = blank()
    x0, y0, x1, y1 = DISC
    ImageDraw.Draw(disc).ellipse((x0 * k, y0 * k, (x1 + 1) * k - 1, (y1 + 1) * k - 1), fill=255)

    size = (scale_w * SS, scale_h * SS)
    return [m.resize(size, Image.BOX) for m in (block, dark, light, disc)]


def place_logo(canvas, left, top, w, h, ink, disc_colour):
    block, dark, light, disc = logo_masks(w, h)
    for colour, m in ((ink, block), (ink, dark), (canvas.ground, light), (disc_colour, disc)):
        full = canvas.mask()
        full.paste(m, (left * SS, top * SS))
        canvas.add(colour, full)


# --- the pictures -------------------------------------------------------

def splash():
    c = Canvas(290, 150, WHITE)
    place_logo(c, 0, 0, LOGO_W, LOGO_H, PURPLE, DISC_YELLOW)
    c.add(PURPLE, text_mask(c, "Gratis Internet-toegang", SANS_BOLD, 15, 29, 133, width=230))
    return c.render()


def _heading_rule_logo(c, shift, logo_left):
    rule = c.mask()
    y = (53 + shift) * SS
    ImageDraw.Draw(rule).rectangle((0, y, c.width * SS - 1, y + SS - 1), fill=255)
    c.add(RULE_GREY, rule)
    # The heading comes after the rule: its descenders cross it.
    c.add(BLACK, text_mask(c, HEADING, SANS_BOLD, 9, 10, 52 + shift))
    place_logo(c, logo_left, 2 + shift, 126, 46, LIME_LOGO, DISC_DARK)


def banner():
    c = Canvas(400, 65, WHITE)
    _heading_rule_logo(c, 0, 266)
    return c.render()


# (top row of the letters, style, text); the heading is line 1.
EXPLAIN_LINES = [
    (77, "body", "Quenlo en Fimbra geven u gratis (*) toegang tot het Internet via Tamvo!"),
    (104, "body", "- 24 uur per dag gratis onbeperkt toegang tot Internet"),
    (118, "body", "- Tot 5 persoonlijke e-mailboxen en 5 e-mailadressen"),
    (132, "body", "- Tot 20 MB gratis persoonlijke Web-ruimte"),
    (145, "body", "- Snelle toegang: V90 en ISDN"),
    (173, "body", "Bijkomende diensten:"),
    (187, "body", "- FrontPage/Office 2000 extensies,"),
    (201, "body", "- newsrooms en chat-diensten gratis"),
    (228, "body", "Klik op doorgaan om u bij Tamvo te registreren."),
    (242, "body", "Na de registratie hebt u gratis toegang tot het Internet."),
    (268, "bold", "Tamvo is een dienst van Quenlo en Fimbra"),
]
FOOTNOTE_TOP = (290, 301)
FOOTNOTE_MARK = "(*)"
FOOTNOTE = ("Geen abonnementskosten; u betaalt enkel de telefoonkosten tegen", "lokaal Internet tarief.")
FOOTNOTE_INDENT = 25


def explain():
    c = Canvas(423, 350, WHITE)
    _heading_rule_logo(c, 3, 288)
    for top, style, text in EXPLAIN_LINES:
        if style == "bold":
            c.add(BLACK, text_mask(c, text, SANS_BOLD, 9, 10, top + 8))
        else:
            c.add(BLACK, text_mask(c, text, SANS, 9, 10, top + 8, squeeze=BODY_SQUEEZE))
    first, second = FOOTNOTE_TOP
    c.add(BLACK, text_mask(c, FOOTNOTE_MARK, SANS, 7, 10, first + 6, squeeze=BODY_SQUEEZE))
    c.add(BLACK, text_mask(c, FOOTNOTE[0], SANS, 7, FOOTNOTE_INDENT, first + 6, squeeze=BODY_SQUEEZE))
    c.add(BLACK, text_mask(c, FOOTNOTE[1], SANS, 7, FOOTNOTE_INDENT, second + 6, squeeze=BODY_SQUEEZE))
    return c.render()


def button(word):
    c = Canvas(80, 27, BAR_LIME)
    pill = c.mask()
    # Columns 2..79, rows 1..25: a 78 x 25 bar with half-circle ends.
    x0, y0, x1, y1 = 2 * SS, 1 * SS, 80 * SS - 1, 26 * SS - 1
    h = y1 - y0 + 1
    d = ImageDraw.Draw(pill)
    d.rectangle((x0 + h // 2, y0, x1 - h // 2, y1), fill=255)
    d.ellipse((x0, y0, x0 + h - 1, y1), fill=255)
    d.ellipse((x1 - h + 1, y0, x1, y1), fill=255)
    c.add(PILL, pill)
    # x-height rows 10..16; centred on the pill's middle column.
    probe = text_mask(c, word, SANS_BOLD, None, 0, 16, x_height_px=7)
    x0b, _, x1b, _ = probe.getbbox()
    ink_w = x1b - x0b
    left_ss = (2 * SS + 80 * SS) // 2 - ink_w // 2
    word_mask = c.mask()
    word_mask.paste(probe.crop((x0b, 0, x1b, probe.height)), (left_ss, 0))
    c.add(WHITE, word_mask)
    return c.render()


def bar():
    return Image.new("RGB", (565, 100), BAR_LIME)


PICTURES = {
    "splash.bmp": splash,
    "banner.bmp": banner,
    "explain.bmp": explain,
    "cancel.bmp": lambda: button("annuleren"),
    "proceed.bmp": lambda: button("doorgaan"),
    "bar.bmp": bar,
}
