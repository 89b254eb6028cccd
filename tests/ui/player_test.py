# SPDX-License-Identifier: GPL-3.0-or-later
"""The real program as a player meets it.

Runs inside a private session bus (player_test.sh). Starts Xvfb and openbox, then the
game from a folder of its own with one known puzzle, and plays it with real key presses
(xdotool), reading the window and its boxes from the accessibility tree (pyatspi) as a
screen reader does:

- the main window's controls carry their names, and show the hidden puzzle;
- F1 brings up the Quick Help box with its text; Return closes it, and that Return does
  nothing in the main window;
- the wheel is spun with Space and a consonant called for money; a vowel is offered and
  declined, then bought; a wrong solution is told in a box;
- File, Exit (Alt+F, X) ends the program with status 0.

Where the stand-in speech server is given (QUILLOW_FAKE_SPEECH_SERVER), the game speaks
to it as it would to the screen reader's speech server, and what it says is checked too:
the splash and the puzzle at start-up, F5, the letters found, the farewell.

Every wait polls with a generous limit, so a slow machine only makes it slower.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import pyatspi

PUZZLE = "BELLS AND WHISTLES"
CATEGORY = "Thing"
MASKED = "_____ ___ ________"
LIMIT = 60.0  # seconds for anything to happen; normally it takes a fraction of one


class Failure(Exception):
    pass


# --- What the game says --------------------------------------------------------------

_speech = {"events": None}


def spoken():
    """The texts the stand-in speech server has received, in order."""
    path = _speech["events"]
    if not path or not os.path.exists(path):
        return []
    with open(path, encoding="utf-8", errors="replace") as f:
        return [line[len("speak "):].rstrip("\n") for line in f if line.startswith("speak ")]


def expect_said(text):
    """Waits until the game has said text (when speech is being listened to)."""
    if _speech["events"]:
        wait_for("the game to say %r" % text, lambda: text in spoken())
        print("Said:", repr(text))


def wait_for(what, probe, limit=LIMIT):
    """Polls probe() until it returns something true, and returns that."""
    deadline = time.monotonic() + limit
    while True:
        try:
            result = probe()
        except KeyError:  # a control the busy game did not answer for: ask again
            result = None
        except Exception as e:  # the game is busy playing a sound that waits: ask again
            if "Did not receive a reply" not in str(e):
                raise
            result = None
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.1)


def run(*args, **kwargs):
    return subprocess.run(args, check=True, capture_output=True, text=True, **kwargs).stdout


# --- The accessibility tree ------------------------------------------------------------


def game_app(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        try:
            app = desktop.getChildAtIndex(i)
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:  # an application going away while we look
            continue
    return None


def walk(node, depth=0):
    """Every accessible below node, with its depth, read afresh (no stale cache)."""
    try:
        node.clearCache()
        yield node, depth
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is not None:
                yield from walk(child, depth + 1)
    except Exception:  # a box closing while we walk it
        return


def role(node):
    return node.getRoleName()


def text_of(node):
    try:
        t = node.queryText()
        return t.getText(0, -1)
    except NotImplementedError:
        return None


def states(node):
    s = node.getState()
    return {
        "enabled": s.contains(pyatspi.STATE_ENABLED),
        "focused": s.contains(pyatspi.STATE_FOCUSED),
        "editable": s.contains(pyatspi.STATE_EDITABLE),
        "showing": s.contains(pyatspi.STATE_SHOWING),
        "active": s.contains(pyatspi.STATE_ACTIVE),
    }


def windows(app):
    return [app.getChildAtIndex(i) for i in range(app.childCount)] if app else []


def find_window(app, predicate):
    for w in windows(app):
        try:
            w.clearCache()
            if w is not None and predicate(w):
                return w
        except Exception:
            continue
    return None


def main_window(app):
    return find_window(app, lambda w: role(w) == "frame" and w.name == "Quillow")


def box(app, title, active=False):
    """A message or input box of the game that is on screen, by its title; with active,
    only once it is the active window, so that a key sent now reaches it (on a loaded
    machine the window manager can take a while to hand it the focus)."""
    return find_window(
        app,
        lambda w: role(w) in ("alert", "dialog")
        and w.name == title
        and states(w)["showing"]
        and (states(w)["active"] or not active),
    )


def boxes(app):
    return [w for w in windows(app) if role(w) in ("alert", "dialog") and states(w)["showing"]]


def controls(window):
    """The named controls of the main window: name -> accessible."""
    found = {}
    for node, _ in walk(window):
        if role(node) in ("text", "push button", "label", "menu", "menu item", "panel"):
            found.setdefault((role(node), node.name), node)
    return found


def all_text(node):
    """Everything a screen reader can read in a box: names, descriptions and texts."""
    parts = []
    for n, _ in walk(node):
        parts.append(n.name or "")
        parts.append(n.description or "")
        parts.append(text_of(n) or "")
    return "\n".join(parts)


class Game:
    """Where the game stands, read from its controls."""

    def __init__(self, app):
        self.app = app

    def window(self):
        return wait_for("the main window on the accessibility bus", lambda: main_window(self.app))

    def control(self, kind, name):
        found = controls(self.window())
        if (kind, name) not in found:
            raise Failure("no %s named %r; have %s" % (kind, name, sorted(found)))
        return found[(kind, name)]

    def state(self):
        c = controls(self.window())
        panel = c[("panel", "Wheel")]
        labels = [n for n, _ in walk(panel) if role(n) == "label"]
        # The spin label is read by its text; empty, it takes the frame's name.
        wheel = labels[0].name if labels and labels[0].name != "Wheel" else ""
        return {
            "puzzle": text_of(c[("text", "Current Puzzle")]),
            "category": text_of(c[("text", "Puzzle Category")]),
            "money": text_of(c[("text", "Your Assets")]),
            "spin enabled": states(c[("push button", "Spin Wheel")])["enabled"],
            "wheel": wheel,
        }


# --- Keys --------------------------------------------------------------------------------


def key(*keys):
    run("xdotool", "key", "--delay", "80", *keys)


def focus_main(winid):
    subprocess.run(["xdotool", "windowactivate", "--sync", winid], capture_output=True)


# --- The play ----------------------------------------------------------------------------


def play(app, winid, proc):
    game = Game(app)
    w = game.window()

    # The controls a screen reader finds, with their names.
    print("The main window as the accessibility bus shows it:")
    for node, depth in walk(w):
        if node.name or text_of(node):
            value = text_of(node)
            print("  " * depth + "%s %r%s" % (role(node), node.name,
                                               "" if value is None else " = %r" % value))
    for kind, name in [("text", "Current Puzzle"), ("text", "Puzzle Category"),
                       ("text", "Your Assets"), ("push button", "Spin Wheel"),
                       ("push button", "Solve the Puzzle"), ("label", "Current Puzzle"),
                       ("label", "Puzzle Category"), ("label", "Your Assets"),
                       ("panel", "Puzzle"), ("panel", "Wheel"),
                       ("menu item", "File"), ("menu item", "Cheat"), ("menu item", "Help"),
                       ("menu item", "Exit"), ("menu item", "Reveal Answer"),
                       ("menu item", "About...")]:
        game.control(kind, name)
    for name in ("Current Puzzle", "Puzzle Category", "Your Assets"):
        if not game.control("text", name).getState().contains(pyatspi.STATE_READ_ONLY):
            raise Failure(name + " is not told as read only")

    start = wait_for("the hidden puzzle on screen",
                     lambda: game.state()["puzzle"] == MASKED and game.state())
    expected = {"puzzle": MASKED, "category": CATEGORY, "money": "$0", "spin enabled": True,
                "wheel": ""}
    if start != expected:
        raise Failure("start: %s, not %s" % (start, expected))
    print("Start:", start)
    screenshot()
    for text in ("Quillow. Version 0.3", "The category is, " + CATEGORY,
                 "The current puzzle is. ", "Blank.", "Space."):
        expect_said(text)

    # Waiting for the player costs nothing: the game runs no timers of its own.
    idle = cpu_seconds(proc.pid)
    time.sleep(2.0)  # a measurement, not a wait
    idle = cpu_seconds(proc.pid) - idle
    print("CPU time used in 2 s of waiting for a key: %.2f s" % idle)
    if idle > 0.1:
        raise Failure("the game keeps busy while it waits for the player: %.2f s" % idle)

    # F1: the Quick Help box, read by the screen reader; Return closes it and does
    # nothing more.
    focus_main(winid)
    key("F1")
    help_box = wait_for("the Quick Help box", lambda: box(app, "Quick Help", active=True))
    said = all_text(help_box)
    for line in ["To spin, press Space.",
                 "To choose a letter, press it after spinning the wheel.",
                 "To buy a vowel, press it BEFORE spinning the wheel.",
                 "F5: Speak current assets", "F6: Speak number of free spins",
                 "F7: Speak current puzzle category", "F8: Read current puzzle"]:
        if line not in said:
            raise Failure("the Quick Help box does not read %r:\n%s" % (line, said))
    print("Quick Help box:", role(help_box), repr(help_box.name))
    key("Return")
    wait_for("the Quick Help box to close", lambda: not box(app, "Quick Help"))
    settle(app)
    if boxes(app) or game.state() != start:
        raise Failure("the Return that closed the box acted in the main window: %s %s"
                      % (boxes(app), game.state()))

    # F5 speaks the money.
    focus_main(winid)
    key("F5")
    expect_said("You currently have $0")

    # Spin with Space on the Spin button until the wheel lands on money, then call L.
    money_spin = None
    for attempt in range(20):
        spin = game.control("push button", "Spin Wheel")
        spin.queryComponent().grabFocus()
        wait_for("the Spin button to take the focus",
                 lambda: states(game.control("push button", "Spin Wheel"))["focused"])
        before = game.state()["wheel"]
        key("space")
        # The button going off (money) or the label changing tells where the wheel
        # stopped; landing twice on the same bad segment changes neither.
        landed = poll(lambda: (not game.state()["spin enabled"]
                               or game.state()["wheel"] != before) and game.state(), 5.0)
        landed = landed or game.state()
        print("Spin %d: %s" % (attempt + 1, landed["wheel"]))
        if not landed["spin enabled"]:
            money_spin = int(landed["wheel"].lstrip("$"))
            break
    if money_spin is None:
        raise Failure("twenty spins without landing on money")
    key("l")
    called = wait_for("the L's to show", lambda: "L" in game.state()["puzzle"] and game.state())
    if called["puzzle"] != "__LL_ ___ _____L__" or called["money"] != "$%d" % (3 * money_spin):
        raise Failure("after calling L: %s" % called)
    if not called["spin enabled"]:
        raise Failure("the turn did not end after the consonant")
    print("Called L:", called)
    expect_said("There are 3 L's.")

    # A vowel: declined with Escape, then bought with Return (Yes is the default).
    key("e")
    buy = wait_for("the Buy a Vowel box", lambda: box(app, "Buy a Vowel", active=True))
    if "Are you sure you want to buy an E?" not in all_text(buy):
        raise Failure("the Buy a Vowel box reads:\n" + all_text(buy))
    key("Escape")
    wait_for("the Buy a Vowel box to close", lambda: not box(app, "Buy a Vowel"))
    settle(app)
    if game.state() != called or boxes(app):
        raise Failure("declining changed the game: %s" % game.state())
    key("e")
    wait_for("the Buy a Vowel box again", lambda: box(app, "Buy a Vowel", active=True))
    key("Return")
    bought = wait_for("the E's to show", lambda: "E" in game.state()["puzzle"] and game.state())
    if bought["puzzle"] != "_ELL_ ___ _____LE_" or bought["money"] != "$%d" % (
            3 * money_spin - 250):
        raise Failure("after buying E: %s" % bought)
    settle(app)
    if boxes(app):
        raise Failure("a box after the purchase: %s" % boxes(app))
    print("Bought E:", bought)

    # A wrong solution, typed into the input box, is told in a box; the game goes on.
    solve = game.control("push button", "Solve the Puzzle")
    solve.queryComponent().grabFocus()
    wait_for("the Solve button to take the focus",
             lambda: states(game.control("push button", "Solve the Puzzle"))["focused"])
    key("space")
    asked = wait_for("the Solve Puzzle box", lambda: box(app, "Solve Puzzle", active=True))
    if "Be sure to include all punctuation symbols!" not in all_text(asked):
        raise Failure("the Solve Puzzle box reads:\n" + all_text(asked))
    run("xdotool", "type", "--delay", "50", "bells and whistle")
    key("Return")
    verdict = wait_for("the Incorrect box", lambda: box(app, "Incorrect", active=True))
    if "Sorry, that is not correct." not in all_text(verdict):
        raise Failure("the Incorrect box reads:\n" + all_text(verdict))
    key("Return")
    wait_for("the Incorrect box to close", lambda: not box(app, "Incorrect"))
    settle(app)
    if game.state() != bought:
        raise Failure("a wrong solution changed the game: %s" % game.state())
    print("Wrong solution told; the game goes on.")

    # File, Exit.
    focus_main(winid)
    key("alt+f")
    wait_for("the File menu", lambda: any(
        role(n) == "menu item" and n.name == "Exit" and states(n)["showing"]
        for n, _ in walk(app)))
    key("x")
    status = wait_for("the program to end", lambda: proc.poll() is not None and (proc.returncode,))
    expect_said("Thanks for playing Quillow. Exiting program.")
    return status[0]


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # utime and stime, the 14th and 15th fields of the line
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def stop(child, grace=10):
    """Asks a process to end, and ends it if it has not within grace seconds."""
    if child.poll() is None:
        child.send_signal(signal.SIGTERM)
        try:
            child.wait(timeout=grace)
        except subprocess.TimeoutExpired:
            child.kill()
            child.wait()


def poll(probe, limit):
    """Like wait_for, but gives None when nothing happened within limit."""
    try:
        return wait_for("", probe, limit)
    except Failure:
        return None


def settle(app):
    """Gives a stray key a moment to act (it would open a box or change a control)."""
    deadline = time.monotonic() + 1.0
    while time.monotonic() < deadline:
        if boxes(app):
            return
        time.sleep(0.1)


_shot = [None]


def screenshot():
    if _shot[0]:
        subprocess.run(["import", "-window", "root", _shot[0]], capture_output=True)
        print("Screenshot:", _shot[0])


# --- The set-up ----------------------------------------------------------------------------


def start_display(work, size="1024x768"):
    """A display of our own with openbox on it (xdisplay.sh): the helper, and the name."""
    helper = subprocess.Popen([os.path.dirname(os.path.abspath(__file__)) + "/xdisplay.sh", work,
                               size], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    display = helper.stdout.readline().strip()
    if not display:
        raise Failure("no display to play on")
    return helper, display


def main():
    program = os.path.abspath(sys.argv[1])
    _shot[0] = sys.argv[2] if len(sys.argv) > 2 else os.environ.get("QUILLOW_SCREENSHOT")
    work = tempfile.mkdtemp(prefix="quillow-player-")
    children = []
    try:
        shutil.copy(program, work + "/quillow")
        os.mkdir(work + "/Puzzles")
        with open(work + "/Puzzles/known.qlz", "wb") as f:
            f.write(("QUILLOW/PDATA/1.x\r\nC %s\r\nTP 1\r\n\"%s\"\r\n" % (CATEGORY, PUZZLE))
                    .encode("ascii"))

        display_helper, display = start_display(work)
        children.append(display_helper)
        os.environ["DISPLAY"] = display
        print("Display", display)

        # The stand-in speech server, when given; otherwise an address where no server
        # listens, so the game falls back to its own voice without waiting.
        speech_address = "unix_socket:" + work + "/no-speech-server"
        fake_server = os.environ.get("QUILLOW_FAKE_SPEECH_SERVER")
        if fake_server:
            _speech["events"] = work + "/speech-events"
            server = subprocess.Popen([fake_server, _speech["events"]], stdout=subprocess.PIPE,
                                      text=True)
            children.append(server)
            speech_address = server.stdout.readline().strip()
            print("Speech goes to the stand-in server at", speech_address)

        env = dict(os.environ)
        env.pop("AT_SPI_BUS_ADDRESS", None)
        env.update({
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            "NO_AT_BRIDGE": "0",
            # No sound card here: the game must not wait for one.
            "SDL_AUDIODRIVER": "dummy",
            "SPEECHD_ADDRESS": speech_address,
            # The game's remembered settings stay in the test's own folder.
            "XDG_CONFIG_HOME": work + "/config",
            # An empty data folder: the machine's own player puzzles stay out of the draw.
            "XDG_DATA_HOME": os.path.join(work, "data"),
        })
        out = open(work + "/stdout", "w")
        err = open(work + "/stderr", "w")
        proc = subprocess.Popen(["./quillow"], cwd=work, env=env, stdout=out, stderr=err)
        children.append(proc)

        winid = wait_for("the main window on the display", lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", "^Quillow$"],
            capture_output=True, text=True).stdout.split()[:1])[0]
        app = wait_for("the game on the accessibility bus", lambda: game_app(proc.pid))
        print("The game is on the accessibility bus as %r" % app.name)

        status = play(app, winid, proc)
        if status != 0:
            raise Failure("the program ended with status %d" % status)
        print("File, Exit: the program ended with status 0.")
        return 0
    except Failure as failure:
        print("FAILED:", failure)
        for name in ("stdout", "stderr", "openbox.log", "xvfb.log"):
            path = os.path.join(work, name)
            if os.path.exists(path):
                print("--- game's %s:\n%s" % (name, open(path).read()))
        return 1
    finally:
        for child in reversed(children):
            stop(child)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
