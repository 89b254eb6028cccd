# SPDX-License-Identifier: GPL-3.0-or-later
"""What a low-vision player sees: the real program under Xvfb, photographed and measured.

Runs inside a private session bus (view_test.sh), so that the places of the controls can
be read from the accessibility bus as a screen reader or magnifier reads them; the
pictures are read through ImageMagick and measured here:

- at 1280x800 and 1920x1080 the game area fills at least 80% of the window's width or
  height;
- in the puzzle box every hidden letter is a solid blank at least 2 pixels thick, with a
  gap to the next one, and the figures of the puzzle grow with the zoom keys (Ctrl+Minus,
  Ctrl+Plus, Ctrl+0), which are remembered in the configuration folder;
- text and blanks stand at least 7:1 against the box, and the focus ring is at least 2
  pixels wide and 3:1 against the window, in the desktop's palette and in high contrast
  (then the ring is yellow, at least 7:1).

Pictures of the window at its design size, fitted to 1920x1080 and in high contrast are
left in the output folder for a person to look at.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import player_test as pt  # noqa: E402  (the display, window manager and bus helpers)

PUZZLE = "TOP 10 HITS"  # shown as "___ 10 ____": blanks, and figures as tall as capitals


class Picture:
    def __init__(self, path):
        data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True,
                              capture_output=True).stdout
        fields, pos = [], 0
        while len(fields) < 4:  # P6, width, height, maximum
            while data[pos:pos + 1].isspace():
                pos += 1
            start = pos
            while not data[pos:pos + 1].isspace():
                pos += 1
            fields.append(data[start:pos])
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = data[pos + 1:]

    def at(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.pixels[i:i + 3])


def luminance(rgb):
    def channel(v):
        v /= 255.0
        return v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def check(what, ok):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        raise pt.Failure(what)


def extents(node):
    e = node.queryComponent().getExtents(pt.pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


class Session:
    """One run of the game on a display of a given size."""

    def __init__(self, program, size, args=(), config=None):
        self.work = tempfile.mkdtemp(prefix="quillow-view-")
        self.config = config or os.path.join(self.work, "config")
        self.children = []
        shutil.copy(program, os.path.join(self.work, "quillow"))
        os.mkdir(os.path.join(self.work, "Puzzles"))
        with open(os.path.join(self.work, "Puzzles", "test.qlz"), "w", newline="") as f:
            f.write("QUILLOW/PDATA/1.x\r\nC Test\r\nTP 1\r\n%s\r\n" % PUZZLE)
        display_helper, display = pt.start_display(self.work, "%dx%d" % size)
        self.children.append(display_helper)
        os.environ["DISPLAY"] = display
        env = dict(os.environ)
        env.pop("AT_SPI_BUS_ADDRESS", None)
        env.update({"QT_QPA_PLATFORM": "xcb", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
                    "QT_ACCESSIBILITY": "1", "NO_AT_BRIDGE": "0", "SDL_AUDIODRIVER": "dummy",
                    "SPEECHD_ADDRESS": "unix_socket:" + self.work + "/no-speech-server",
                    "XDG_CONFIG_HOME": self.config})
        self.proc = subprocess.Popen(["./quillow", *args], cwd=self.work, env=env,
                                     stdout=subprocess.DEVNULL,
                                     stderr=open(self.work + "/stderr", "w"))
        self.children.append(self.proc)
        self.winid = pt.wait_for("the main window", lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", "^Quillow$"],
            capture_output=True, text=True).stdout.split()[:1])[0]
        self.app = pt.wait_for("the game on the accessibility bus",
                               lambda: pt.game_app(self.proc.pid))
        self.game = pt.Game(self.app)
        # The puzzle is on screen once it has been presented.
        pt.wait_for("the puzzle on screen", lambda: pt.text_of(
            self.game.control("text", "Current Puzzle")) == PUZZLE.translate(
                {ord(c): "_" for c in "ABCDEFGHIJKLMNOPQRSTUVWXYZ"}))
        pt.focus_main(self.winid)
        # The ring is measured around the puzzle box: a click gives it the focus.
        x, y, w, h = self.place("text", "Current Puzzle")
        pt.run("xdotool", "mousemove", str(x + w // 2), str(y + h - 4), "click", "1",
               "mousemove", "0", "0")
        pt.wait_for("the puzzle box to have the focus", lambda: pt.states(
            self.game.control("text", "Current Puzzle"))["focused"])
        time.sleep(0.5)

    def place(self, kind, name):
        return extents(self.game.control(kind, name))

    def picture(self, path=None):
        time.sleep(0.7)  # let it paint
        path = path or os.path.join(self.work, "shot.png")
        subprocess.run(["import", "-window", "root", path], check=True, capture_output=True)
        return Picture(path)

    def key(self, *keys):
        pt.key(*keys)
        time.sleep(0.5)

    def close(self):
        for child in reversed(self.children):
            if child.poll() is None:
                child.terminate()
                try:
                    child.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    child.kill()
        shutil.rmtree(self.work, ignore_errors=True)


def measure_puzzle(s, pic):
    """Blanks and figures in the puzzle box: [(kind, x0, x1, top, bottom, solid rows)]."""
    x, y, w, h = s.place("text", "Current Puzzle")
    m = max(4, h // 50)  # inside the box's outline, which grows with the scale
    inner = [(i, j) for j in range(y + m, y + h - m) for i in range(x + m, x + w - m)]
    counts = {}
    for i, j in inner:
        p = pic.at(i, j)
        counts[p] = counts.get(p, 0) + 1
    base = max(counts, key=counts.get)
    ink = lambda p: contrast(p, base) > 1.5  # noqa: E731
    runs, current = [], None
    for i in range(x + m, x + w - m):
        rows = [j for j in range(y + m, y + h - m) if ink(pic.at(i, j))]
        if rows and current is None:
            current = [i, i, set(rows)]
        elif rows:
            current[1] = i
            current[2].update(rows)
        elif current is not None:
            runs.append(current)
            current = None
    found = []
    for x0, x1, rows in runs:
        if x1 - x0 < 2:
            continue  # the text cursor, a thin upright line
        top, bottom = min(rows), max(rows)
        solid = [j for j in range(top, bottom + 1)
                 if all(contrast(pic.at(i, j), base) >= 7 for i in range(x0, x1 + 1))]
        darkest = max((pic.at(i, j) for i in range(x0, x1 + 1) for j in range(top, bottom + 1)),
                      key=lambda p: contrast(p, base))
        found.append({"x0": x0, "x1": x1, "top": top, "bottom": bottom, "solid": len(solid),
                      "height": bottom - top + 1, "ink": darkest})
    tallest = max(r["height"] for r in found) if found else 0
    for r in found:
        r["kind"] = "figure" if r["height"] > tallest / 2 else "blank"
    return base, found


def check_puzzle(s, pic, label):
    base, runs = measure_puzzle(s, pic)
    blanks = [r for r in runs if r["kind"] == "blank"]
    figures = [r for r in runs if r["kind"] == "figure"]
    check("%s: 7 blanks and the figures in the puzzle box (found %d and %d)"
          % (label, len(blanks), len(figures)), len(blanks) == 7 and len(figures) >= 1)
    check("%s: every blank is solid and at least 2 px thick (%s)"
          % (label, [b["solid"] for b in blanks]), all(b["solid"] >= 2 for b in blanks))
    gaps = [b["x0"] - a["x1"] - 1 for a, b in zip(blanks, blanks[1:])]
    check("%s: a gap of at least 2 px between neighbouring blanks (%s)" % (label, gaps),
          all(g >= 2 for g in gaps[:2] + gaps[3:]))
    worst = min(contrast(r["ink"], base) for r in runs)
    check("%s: text and blanks at least 7:1 against the box (%.1f:1)" % (label, worst),
          worst >= 7)
    return figures[0]["height"], blanks[0]["solid"]


def check_ring(s, pic, label, least):
    """The ring around the focused puzzle box, measured leftwards from its edge."""
    x, y, w, h = s.place("text", "Current Puzzle")
    fx, _, _, _ = s.place("panel", "Puzzle")
    row = y + h // 2
    window = pic.at((fx + x) // 2, row)
    width, colour = 0, None
    for i in range(x - 1, fx, -1):
        p = pic.at(i, row)
        if contrast(p, window) < 1.5:
            break
        colour = colour or p
        width += 1
    ratio = contrast(colour, window) if colour else 1.0
    check("%s: a focus ring %d px wide, %.1f:1 against the window" % (label, width, ratio),
          width >= 2 and ratio >= least)
    return colour


def check_fill(s, label):
    wx, wy, ww, wh = extents(s.game.window())
    px, py, pw, ph = s.place("panel", "Puzzle")
    # The game area is the frame with the design's margin of 120 twips around it.
    across, down = pw * 6945 / 6615 / ww, ph * 3510 / 3255 / wh
    check("%s: the game area fills %.0f%% of the window's width, %.0f%% of its height"
          % (label, 100 * across, 100 * down), max(across, down) >= 0.8)
    return across, down


def step_design(program, out, config):
    # The design size: a screen just large enough for it.
    s = Session(program, (480, 330), config=config)
    try:
        pic = s.picture(os.path.join(out, "view-design.png"))
        check_puzzle(s, pic, "design size")
        check_ring(s, pic, "design size", 3)
    finally:
        s.close()


def step_zoom(program, out, config):
    s = Session(program, (1280, 800), config=config)
    try:
        check_fill(s, "1280x800")
        pic = s.picture()
        fitted, thick = check_puzzle(s, pic, "1280x800, fitted")
        check_ring(s, pic, "1280x800", 3)
        s.key("ctrl+minus")
        smaller, _ = check_puzzle(s, s.picture(), "1280x800, zoomed out")
        s.key("ctrl+shift+equal")  # Ctrl+Plus on a US keyboard
        s.key("ctrl+equal")
        larger, thicker = check_puzzle(s, s.picture(), "1280x800, zoomed in")
        check("the figures grow with the zoom: %d px out, %d fitted, %d in"
              % (smaller, fitted, larger), smaller < fitted < larger)
        check("the blanks thicken with the zoom: %d px fitted, %d in" % (thick, thicker),
              thicker >= thick)
    finally:
        s.close()
    conf = os.path.join(config, "Quillow", "Quillow.conf")
    remembered = open(conf).read() if os.path.exists(conf) else ""
    check("the zoom is remembered in the configuration folder (%r)" % remembered.strip(),
          "Zoom=1" in remembered)


def step_remembered(program, out, config):
    s = Session(program, (1280, 800), config=config)
    try:
        before = s.place("text", "Current Puzzle")[2]
        s.key("ctrl+0")
        after = s.place("text", "Current Puzzle")[2]
        check("the remembered zoom is back at the start, and Ctrl+0 fits the window again "
              "(puzzle box %d px wide, then %d)" % (before, after), before > after)
        check_fill(s, "1280x800, back to fit")
    finally:
        s.close()


def step_fitted(program, out, config):
    s = Session(program, (1920, 1080), config=config)
    try:
        check_fill(s, "1920x1080")
        check_puzzle(s, s.picture(os.path.join(out, "view-1920x1080.png")), "1920x1080")
    finally:
        s.close()


def step_contrast(program, out, config):
    s = Session(program, (1280, 800), ["--high-contrast"], config=config)
    try:
        pic = s.picture(os.path.join(out, "view-high-contrast.png"))
        check_puzzle(s, pic, "high contrast")
        ring = check_ring(s, pic, "high contrast", 7)
        check("high contrast: the ring is yellow %s" % (ring,),
              ring[0] > 200 and ring[1] > 200 and ring[2] < 80)
    finally:
        s.close()


def ink_height(pic, rect):
    """The height of the text in a field: rows holding ink against its background."""
    x, y, w, h = rect
    m = max(6, h // 12)  # inside the outline, which grows with the scale
    inside = [(i, j) for j in range(y + m, y + h - m) for i in range(x + m, x + w - m, 2)]
    pixels = [pic.at(i, j) for i, j in inside]
    base = max(set(pixels), key=pixels.count)
    rows = sorted({j for i, j in inside if contrast(pic.at(i, j), base) > 3})
    return rows[-1] - rows[0] + 1 if rows else 0


def outline_contrast(pic, rect, window):
    """A field's or button's outline against the window: (best contrast, thickness)."""
    x, y, w, h = rect
    edge = [pic.at(x + w // 2, y + d) for d in range(3)]
    edge += [pic.at(x + d, y + h // 2) for d in range(3)]
    return max(contrast(p, window) for p in edge), sum(
        1 for d in range(0, 6) if contrast(pic.at(x + w // 2, y + d), window) >= 3)


def in_window(s, names):
    wx, wy, ww, wh = extents(s.game.window())
    return [name for kind, name in names for x, y, w, h in [s.place(kind, name)]
            if not (x >= wx and y >= wy and x + w <= wx + ww and y + h <= wy + wh)]


def step_boxes(program, out, config, size, contrasting=False):
    """The boxes, the menus and the zoom at the game's size, on a screen of that size."""
    label = "%dx%d%s" % (size[0], size[1], ", high contrast" if contrasting else "")
    s = Session(program, size, ["--high-contrast"] if contrasting else [], config=config)
    try:
        # The puzzle is the largest text: its figures against the category's letters. A
        # large screen takes a moment longer to paint.
        for _ in range(5):
            pic = s.picture()
            _, runs = measure_puzzle(s, pic)
            if any(r["kind"] == "figure" for r in runs):
                break
        figures = max(r["height"] for r in runs if r["kind"] == "figure")
        text = (min(r["x0"] for r in runs), min(r["top"] for r in runs),
                max(r["x1"] for r in runs), max(r["bottom"] for r in runs))
        category = ink_height(pic, s.place("text", "Puzzle Category"))
        check("%s: the puzzle's figures %d px, at least 1.3 times the category's %d px"
              % (label, figures, category), figures >= 1.3 * category)
        # Outlines of fields and buttons stand out from the window.
        fx, fy, fw, fh = s.place("panel", "Puzzle")
        window = pic.at(fx + 3, fy + fh // 2) if contrasting else pic.at(fx + fw // 2, fy - 2)
        for kind, name in (("text", "Puzzle Category"), ("push button", "Solve the Puzzle")):
            ratio, thick = outline_contrast(pic, s.place(kind, name), window)
            check("%s: the outline of %s is %.1f:1 and %d px" % (label, name, ratio, thick),
                  ratio >= 3 and thick >= 2)
        # The menu bar follows the scale.
        line = s.place("label", "Current Puzzle")[3]
        menu = s.place("menu item", "File")[3]
        check("%s: the menu bar item %d px high, the label line %d px" % (label, menu, line),
              menu >= 0.9 * line)
        # Quick Help: a box at the game's size, clear of the puzzle, with the ring on OK.
        solve = s.place("push button", "Solve the Puzzle")[3]
        s.key("F1")
        help_box = pt.wait_for("the Quick Help box", lambda: pt.box(s.app, "Quick Help"))
        ok = [n for n, _ in pt.walk(help_box) if pt.role(n) == "push button"][0]
        bx, by, bw, bh = extents(ok)
        pic = s.picture(os.path.join(out, "view-%dx%d%s-quick-help.png"
                                     % (size[0], size[1], "-contrast" if contrasting else "")))
        check("%s: Quick Help's OK %d px high, the Solve button %d px" % (label, bh, solve),
              bh >= 0.9 * solve)
        hx, hy, hw, hh = extents(help_box)
        check("%s: Quick Help (%d,%d %dx%d) leaves the puzzle's text %s in view"
              % (label, hx, hy, hw, hh, text),
              hx > text[2] or hx + hw < text[0] or hy > text[3] or hy + hh < text[1])
        row = by + bh // 2
        behind = pic.at(bx - 12 * max(1, size[0] // 1024), row)
        width, colour = 0, None
        for i in range(bx - 1, bx - 40, -1):
            if contrast(pic.at(i, row), behind) < 1.5:
                break
            colour = colour or pic.at(i, row)
            width += 1
        ratio = contrast(colour, behind) if colour else 1.0
        check("%s: the ring on Quick Help's OK is %d px, %.1f:1" % (label, width, ratio),
              width >= 2 and ratio >= 3)
        s.key("Escape")
        # Zoomed in two and four steps, the whole game stays in the window at every focus.
        for steps in (2, 4):
            for _ in range(steps if steps == 2 else 2):
                s.key("ctrl+equal")
            missing = []
            for _ in range(5):
                missing += in_window(s, [("text", "Current Puzzle"), ("text", "Your Assets"),
                                         ("text", "Puzzle Category"), ("panel", "Wheel")])
                s.key("Tab")
            check("%s, zoom +%d: puzzle, money, category and wheel in the window at every "
                  "focus (out: %s)" % (label, steps, missing or "none"), not missing)
        s.key("ctrl+0")
    finally:
        s.close()


STEPS = {"design": step_design, "zoom": step_zoom, "remembered": step_remembered,
         "fitted": step_fitted, "contrast": step_contrast,
         "boxes-1024": lambda p, o, c: step_boxes(p, o, c, (1024, 768)),
         "boxes-1920": lambda p, o, c: step_boxes(p, o, c, (1920, 1080)),
         "boxes-3840": lambda p, o, c: step_boxes(p, o, c, (3840, 2160)),
         "boxes-contrast": lambda p, o, c: step_boxes(p, o, c, (1280, 800), True)}


def main():
    """view_test.py PROGRAM PICTURE-FOLDER CONFIG-FOLDER STEP: one step on a bus of its own."""
    program, out, config, step = sys.argv[1:5]
    os.makedirs(out, exist_ok=True)
    try:
        STEPS[step](os.path.abspath(program), os.path.abspath(out), config)
        return 0
    except pt.Failure as failure:
        print("FAILED:", failure)
        return 1


if __name__ == "__main__":
    sys.exit(main())
