# SPDX-License-Identifier: GPL-3.0-or-later
"""The game beside the screen reader, as a blind player meets it.

Runs inside a private session bus (orca_test.sh). On a display of its own (Xvfb and
openbox) it starts a real speech-dispatcher from a private configuration on a private
socket, whose only voice is our stand-in (standin_voice.sh: silent, but as slow as
espeak-ng, and logging when each text starts and stops); Orca, headless, speaking through
that server and logging every utterance to its debug file; and the game, speaking through
the same server. Real keys go in with xdotool. Then:

- at start the puzzle box has the focus, and Orca names it aloud before anything else
  has the focus (see orca_named_the_start_focus);
- every burst the game said (F9 lists them) is Orca's speech and braille, in order, and
  nothing of the game's goes to the speech server beside Orca;
- a Tab during the read-out is announced within 2 s of the key, a focus change or a box
  within 0.5 s of Orca's echo of the key; Control stops the read-out within 0.3 s;
- Orca quits: F5 is heard through the speech server within 2 s; back, Orca speaks again;
- the caption's letters are as tall as the "Current Puzzle" label's, in a picture;
- a benchmark: key to the game's words in Orca's speech, against Orca's echo, median of 30;
- Orca reads the category and the money ("$0") whole when they take the focus;
- two Spaces on the Spin button open no box;
- a Return held in the input box answers it and no box after it.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import player_test as pt  # noqa: E402  (the display, the tree and the keys)
from player_test import Failure, box, boxes, poll, states, wait_for  # noqa: E402

PUZZLE = "BREAD AND BUTTER PUDDING"
CATEGORY = "Food and Drink"
HERE = os.path.dirname(os.path.abspath(__file__))
KEY_DELAY = 0.08  # xdotool's --delay between keys, as player_test sends them


class Skip(Exception):
    pass


# --- What was said, and when -----------------------------------------------------------


class Voice:
    """The stand-in voice's log: every text the speech server had spoken, with its times."""

    def __init__(self, path):
        self.path = path

    def texts(self):
        """[{text, start, stop}] in the order they started; stop is None while speaking."""
        said = []
        if not os.path.exists(self.path):
            return said
        open_ = {}
        with open(self.path, encoding="utf-8", errors="replace") as f:
            for line in f:
                parts = line.rstrip("\n").split(" ", 2)
                if len(parts) < 2:
                    continue
                what, when = parts[0], float(parts[1])
                text = parts[2] if len(parts) > 2 else ""
                if what == "start":
                    item = {"text": text, "start": when, "stop": None}
                    said.append(item)
                    open_.setdefault(text, []).append(item)
                elif what in ("end", "gone"):
                    for item in open_.get(text, []):
                        if item["stop"] is None:
                            item["stop"] = when
                            break
        return said


def is_game_text(text):
    """The game's own read-out and announcements (Orca's texts never look like these)."""
    t = text.strip()
    return (t in ("Blank.", "Space.", "The current puzzle is.", "Spinning the wheel.")
            or re.fullmatch(r"[A-Z]\.", t) is not None
            or t.startswith("The category is,") or t.startswith("Quillow. Version"))


class OrcaLog:
    """Orca's debug file: the texts it asked the speech server to say."""

    def __init__(self, path):
        self.path = path

    def utterances(self, kind=r"SPEECH OUTPUT: '(.*?)' ?\{"):
        if not os.path.exists(self.path):
            return []
        with open(self.path, encoding="utf-8", errors="replace") as f:
            return re.findall(kind, f.read())

    def braille(self):
        return self.utterances(r"BRAILLE LINE:  '(.*?)'\n")


# --- The set-up ----------------------------------------------------------------------------


def start_speech_server(work):
    conf = os.path.join(work, "speechd")
    os.makedirs(os.path.join(conf, "modules"))
    os.makedirs(os.path.join(work, "speechd-log"))
    os.makedirs(os.path.join(work, "home"))
    voice_log = os.path.join(work, "voice.log")
    with open(os.path.join(conf, "speechd.conf"), "w") as f:
        f.write('LogLevel 3\nLogDir "%s/speechd-log"\n' % work)
        f.write('AddModule "standin" "sd_generic" "standin.conf"\nDefaultModule standin\n')
        f.write('DefaultLanguage "en"\n')
        # No sound card here: the voice plays nothing, and the server's audio goes nowhere.
        f.write('AudioOutputMethod "libao"\n')
    with open(os.path.join(conf, "modules", "standin.conf"), "w") as f:
        f.write("GenericExecuteSynth \"printf %%s \\'$DATA\\' | %s %s\"\n"
                % (os.path.join(HERE, "standin_voice.sh"), voice_log))
        f.write('GenericLanguage "en" "en" "utf-8"\nAddVoice "en" "MALE1" "en"\n')
    with open(os.path.join(work, "home", ".libao"), "w") as f:
        f.write("default_driver=null\n")
    socket = os.path.join(work, "speechd.sock")
    env = dict(os.environ, HOME=os.path.join(work, "home"))
    server = subprocess.Popen(
        ["speech-dispatcher", "-s", "-t", "0", "-C", conf, "-c", "unix_socket", "-S", socket],
        env=env, stdout=open(work + "/speechd.out", "w"), stderr=subprocess.STDOUT)
    if not poll(lambda: os.path.exists(socket) or server.poll() is not None, 20.0) or \
            not os.path.exists(socket):
        raise Skip("speech-dispatcher did not start:\n" + read(work + "/speechd.out") +
                   read(work + "/speechd-log/speech-dispatcher.log"))
    return server, "unix_socket:" + socket, Voice(voice_log)


def start_orca(work, env, voice, name="orca"):
    log = os.path.join(work, name + ".debug")
    prefs = os.path.join(work, "orca-prefs")
    os.makedirs(prefs, exist_ok=True)
    started = time.time()
    orca = subprocess.Popen(["orca", "--replace", "-u", prefs, "--debug-file", log], env=env,
                            stdout=open(work + "/orca.out", "a"), stderr=subprocess.STDOUT)
    # Orca is ready once its welcome has been spoken through our speech server.
    if not poll(lambda: [t for t in voice.texts() if t["start"] >= started]
                or orca.poll() is not None, 60.0):
        raise Failure("Orca runs but said nothing through the private speech server:\n"
                      + read(work + "/orca.out"))
    if orca.poll() is not None:
        raise Skip("Orca did not start:\n" + read(work + "/orca.out"))
    return orca, OrcaLog(log)


def read(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError:
        return ""


# --- The play ------------------------------------------------------------------------------


def main():
    program = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="quillow-orca-")
    children = []
    try:
        shutil.copy(program, work + "/quillow")
        # The game's own sounds, where they have been made: they set its pace.
        folder = os.path.dirname(program)
        for name in os.listdir(folder):
            if name.lower().endswith(".wav"):
                shutil.copy(os.path.join(folder, name), work)
        os.mkdir(work + "/Puzzles")
        with open(work + "/Puzzles/known.qlz", "wb") as f:
            f.write(("QUILLOW/PDATA/1.x\r\nC %s\r\nTP 1\r\n\"%s\"\r\n" % (CATEGORY, PUZZLE))
                    .encode("ascii"))
        display_helper, display = pt.start_display(work)
        children.append(display_helper)
        os.environ["DISPLAY"] = display
        server, address, voice = start_speech_server(work)
        children.append(server)
        env = dict(os.environ)
        env.pop("AT_SPI_BUS_ADDRESS", None)
        env.update({"SPEECHD_ADDRESS": address, "GTK_MODULES": "", "NO_AT_BRIDGE": "0"})
        orca, orca_log = start_orca(work, env, voice)
        children.append(orca)
        print("Orca is up and speaks through the private server:", voice.texts()[0]["text"])

        # This test meets the accessibility bus before the game does: while the game's
        # start-up sounds hold it, the bus's registry waits on the game and would keep a
        # newcomer waiting past its time limit.
        pt.pyatspi.Registry.getDesktop(0).childCount
        env.update({"QT_QPA_PLATFORM": "xcb", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
                    "QT_ACCESSIBILITY": "1", "SDL_AUDIODRIVER": "dummy"})
        game_start = time.time()
        proc = subprocess.Popen(["./quillow"], cwd=work, env=env,
                                stdout=open(work + "/stdout", "w"),
                                stderr=open(work + "/stderr", "w"))
        children.append(proc)
        winid = wait_for("the main window on the display", lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", "^Quillow$"],
            capture_output=True, text=True).stdout.split()[:1])[0]
        app = wait_for("the game on the accessibility bus", lambda: pt.game_app(proc.pid))
        play(app, proc, voice, orca_log, game_start, winid,
             dict(work=work, env=env, orca=orca, children=children))
        print("PASSED")
        return 0
    except Skip as skip:
        print("*" * 78)
        print("SKIPPED: THE SCREEN READER COULD NOT RUN HERE, SO NOTHING WAS CHECKED.")
        print(skip)
        print("*" * 78)
        return 77
    except Exception as failure:  # a Failure, or the game gone from under the tree
        print("FAILED:", failure)
        if children and children[-1].poll() is not None:
            print("The game had ended with status", children[-1].returncode)
        for name in ("stdout", "stderr", "voice.log", "orca.out", "speechd.out"):
            text = read(os.path.join(work, name))
            if text:
                print("--- %s:\n%s" % (name, text[-6000:]))
        print("--- Orca said:\n" + "\n".join(OrcaLog(work + "/orca.debug").utterances()))
        return 1
    finally:
        for child in reversed(children):
            pt.stop(child)
        if os.environ.get("QUILLOW_KEEP_WORK"):
            print("Kept:", work)
        else:
            shutil.rmtree(work, ignore_errors=True)


def show(voice, since):
    """The voice's log since a moment, for the reader of a failure."""
    return "\n".join("  %+.2f %s %s" % (t["start"] - since,
                                          "-" if t["stop"] is None else "%+.2f" % (t["stop"] - since),
                                          t["text"]) for t in voice.texts())


def focused(game):
    for (kind, name), node in pt.controls(game.window()).items():
        if kind in ("text", "push button") and states(node)["focused"]:
            return name
    return None


def heard_since(voice, since, pattern, limit=20.0):
    """Waits for the voice to start a text matching pattern at or after since; returns it.
    (Orca's debug file is written in blocks, so what was said is read from the voice.)"""
    return poll(lambda: next((t for t in voice.texts()
                              if t["start"] >= since and re.search(pattern, t["text"])), None),
                limit)


def read_out_characters(voice, since, before=None):
    """How many characters of a read-out the game had started saying in that time."""
    return len([t for t in voice.texts() if t["start"] >= since
                and (before is None or t["start"] < before)
                and re.fullmatch(r"Blank\.|Space\.|[A-Z]\.", t["text"].strip())])


def during_read_out(voice, since, pressed):
    """Fails unless the key came while the read-out was still going (else nothing was
    measured)."""
    said = read_out_characters(voice, since, pressed)
    if not 0 < said < len(PUZZLE):
        raise Failure("the key did not come during the read-out (%d of %d characters said "
                      "before it): nothing was measured" % (said, len(PUZZLE)))


def alive_box(app, title):
    """The box, while the game is there to show it."""
    try:
        return box(app, title)
    except Exception:  # the game has gone from the accessibility tree
        return None


def press(*keys):
    """Sends keys; returns when the first was pressed. xdotool can take a while to start on
    a busy machine, so the clock is read when it is done (it waits KEY_DELAY between keys)."""
    pt.key(*keys)
    return time.time() - KEY_DELAY * len(keys)


def play(app, proc, voice, orca, game_start, winid, session):
    game = pt.Game(app)
    game.window()

    # At start the puzzle box has the focus, and Orca names it.
    name = wait_for("a control to have the focus", lambda: focused(game))
    if name != "Current Puzzle":
        raise Failure("at start the focus is on %r, not the puzzle box" % name)
    # Orca's own view of the focus is read from its debug file at the end (it is written
    # in blocks).
    print("At start the puzzle box has the focus.")

    # A Tab during the game's read-out: Orca's announcement of the Spin button starts
    # within 2 s of the key, not after the read-out.
    # Orca holds every key until it has looked at it, so a key pressed while Orca still
    # works through the game's start-up reaches the game late: wait until that is done.
    wait_for("the read-out to be under way",
             lambda: read_out_characters(voice, game_start) >= 6)
    pt.focus_main(winid)
    pressed = press("Tab")
    during_read_out(voice, game_start, pressed)
    if not heard_since(voice, pressed - 0.5, r"Spin Wheel", 30.0):
        raise Failure("Orca did not announce the Spin button after Tab:\n%s"
                      % show(voice, pressed))
    # Orca echoes the key ("tab"), then announces where the focus went ("Wheel panel.
    # Spin Wheel push button."): the announcement starts with its first text.
    heard = next(t for t in voice.texts() if t["start"] >= pressed - 0.5
                 and not is_game_text(t["text"]) and t["text"].strip().lower() != "tab")
    waited = heard["start"] - pressed
    cut = [t["stop"] - pressed for t in voice.texts() if is_game_text(t["text"])
           and t["start"] < pressed and t["stop"] is not None and t["stop"] >= pressed]
    print("Tab during the read-out: the game's text then being spoken ended %s s after the key;"
          " Orca's announcement (%r) started %.2f s after the key."
          % ("%.2f" % cut[0] if cut else "?", heard["text"], waited))
    if waited > 2.0:
        raise Failure("Orca's announcement waited %.2f s behind the game:\n%s"
                      % (waited, show(voice, pressed)))
    voiced_after_echo(voice, pressed, heard, "the focus change")

    # Control during a read-out stops the game's speech within 1 s.
    time.sleep(0.5)
    asked = time.time()
    pt.key("F8")
    wait_for("the F8 read-out to be under way", lambda: read_out_characters(voice, asked) >= 4)
    pressed = press("ctrl")
    during_read_out(voice, asked, pressed)
    time.sleep(3.0)  # a measurement: what the voice does in the 3 s after the key
    late = [t for t in voice.texts() if is_game_text(t["text"]) and t["start"] >= asked and (
        t["start"] > pressed + 0.3 or t["stop"] is None or t["stop"] > pressed + 0.3)]
    if late:
        raise Failure("the game's read-out went on after Control:\n%s" % show(voice, pressed))
    print("Control during a read-out stopped the game's speech within 0.3 s.")

    # Orca reads the category and the money whole when they take the focus.
    for keys, wanted, pattern in [(["Tab", "Tab"], CATEGORY, re.escape(CATEGORY)),
                                  (["Tab"], "$0", r"(\$|dollar) ?0\b")]:
        pressed = time.time()
        for k in keys:
            pt.key(k)
        said = heard_since(voice, pressed, pattern)
        if not said:
            raise Failure("Orca did not read %r whole:\n%s" % (wanted, show(voice, pressed)))
        print("Orca reads %r: %r" % (wanted, said["text"]))

    # Two Spaces on the Spin button: the second one opens no box.
    spin = game.control("push button", "Spin Wheel")
    spin.queryComponent().grabFocus()
    wait_for("the Spin button to take the focus",
             lambda: states(game.control("push button", "Spin Wheel"))["focused"])
    before = game.state()["wheel"]
    pt.key("space", "space")
    landed = poll(lambda: (not game.state()["spin enabled"] or game.state()["wheel"] != before)
                  and game.state(), 10.0) or game.state()
    pt.settle(app)
    time.sleep(1.0)
    if boxes(app):
        raise Failure("two Spaces on Spin opened a box: %s" % [b.name for b in boxes(app)])
    print("Two Spaces on Spin: the wheel shows %r, and no box opened; the focus is on %r."
          % (landed["wheel"], focused(game)))

    benchmark(voice)
    caption_as_tall_as_the_label(game, session["work"])
    history = said_this_game(app)
    logs, gap = orca_quits_and_comes_back(voice, orca, session)

    # A Return held in the input box answers it, and not the box that follows.
    solve = game.control("push button", "Solve the Puzzle")
    solve.queryComponent().grabFocus()
    wait_for("the Solve button to take the focus",
             lambda: states(game.control("push button", "Solve the Puzzle"))["focused"])
    pressed = press("space")
    wait_for("the Solve Puzzle box", lambda: box(app, "Solve Puzzle", active=True))
    heard = heard_since(voice, pressed, r"Solve Puzzle|Input your solution", 10.0)
    if not heard:
        raise Failure("Orca did not voice the Solve Puzzle box:\n%s" % show(voice, pressed))
    voiced_after_echo(voice, pressed, heard, "the Solve Puzzle box")
    pt.run("xdotool", "type", "--delay", "50", PUZZLE.lower())
    pt.run("xdotool", "keydown", "Return")
    time.sleep(2.5)  # held: the keyboard repeats it
    pt.run("xdotool", "keyup", "Return")
    poll(lambda: proc.poll() is not None or alive_box(app, "Correct!"), 10.0)
    time.sleep(1.0)
    if proc.poll() is not None or not alive_box(app, "Correct!"):
        raise Failure("the held Return went on past the Correct! box (the game %s)"
                      % ("ended" if proc.poll() is not None else "shows no such box"))
    print("A held Return answered the input box, and the Correct! box stays open.")
    pt.key("Return")
    wait_for("the Final Winnings box", lambda: box(app, "Final Winnings", active=True))
    pt.key("Return")
    status = wait_for("the program to end", lambda: proc.poll() is not None and (proc.returncode,))
    if status[0] != 0:
        raise Failure("the program ended with status %d" % status[0])
    print("The game ended with status 0.")
    pt.stop(session["orca"], grace=15)
    every_burst_through_orca(voice, history, logs, gap)


def voiced_after_echo(voice, pressed, heard, what):
    """Orca echoes the key first, by its own design; what the key brought about must be
    voiced within 0.5 s of that echo's end (or of the key, with no echo)."""
    echo = [t for t in voice.texts() if pressed - 0.2 <= t["start"] < heard["start"]
            and not is_game_text(t["text"]) and t["stop"] is not None]
    free = max([pressed] + [t["stop"] for t in echo])
    if heard["start"] - free > 0.5:
        raise Failure("%s was voiced %.2f s after Orca was free to speak:\n%s"
                      % (what, heard["start"] - free, show(voice, pressed)))
    print("%s: voiced %.2f s after Orca's echo of the key ended (%.2f s after the key)."
          % (what.capitalize(), heard["start"] - free, heard["start"] - pressed))


def benchmark(voice, rounds=30):
    echoes, answers = [], []
    for _ in range(rounds):
        pressed = press("F6")
        answer = heard_since(voice, pressed - 0.1, r"^You have 0 free spins", 10.0)
        answers.append(answer["start"] - pressed if answer else 99)
        echoes += [t["start"] - pressed for t in voice.texts()
                   if t["start"] >= pressed - 0.1 and t["text"].strip() == "F6"][:1]
        time.sleep(0.3)
    median = lambda values: sorted(values)[len(values) // 2] if values else float("nan")
    print("Benchmark, median of %d F6 presses: the game's words in Orca's speech %.3f s after "
          "the key; Orca's own echo of the key %.3f s after it (%d echoes heard)."
          % (rounds, median(answers), median(echoes), len(echoes)))
    if median(answers) > 2.0:
        raise Failure("the game's words took %.2f s to reach Orca's speech" % median(answers))


def ink_height(picture, extents, width):
    """The height of what is drawn in the first `width` pixels of a control's area."""
    x, y, _, h = extents
    # The lowest pixels are left out: the label touches the puzzle box's border.
    out = subprocess.run(["convert", picture, "-crop", "%dx%d+%d+%d" % (width, h * 0.85, x, y),
                          "-fuzz", "30%", "-trim", "-format", "%h", "info:"],
                         capture_output=True, text=True).stdout.strip()
    return int(out or 0)


def caption_as_tall_as_the_label(game, work):
    picture = os.environ.get("QUILLOW_CAPTION_PICTURE", os.path.join(work, "caption.png"))
    pt.run("import", "-window", "root", picture)
    label, caption = [(e.x, e.y, e.width, e.height) for e in (
        game.control("label", name).queryComponent().getExtents(0)
        for name in ("Current Puzzle", "You have 0 free spins."))]
    # About two letters of each, as wide as the label is high: "Cu" and "Yo".
    tall = ink_height(picture, label, label[3]), ink_height(picture, caption, label[3])
    print("Caption letters %d px tall, the label's %d px (%s)." % (tall[1], tall[0], picture))
    if tall[1] < tall[0] or tall[0] == 0:
        raise Failure("the caption's letters are %d px tall, the label's %d px" % tall[::-1])


def said_this_game(app):
    """F9: the window lists every burst, the newest current; Escape closes it."""
    pt.key("F9")
    window = wait_for("the history window", lambda: box(app, "Said this game", active=True))
    items = wait_for("the list of what was said", lambda: [
        n for n, _ in pt.walk(window) if pt.role(n) == "list item"])
    lines = [n.name for n in items]
    if not items[-1].getState().contains(pt.pyatspi.STATE_SELECTED):
        raise Failure("the newest line is not the current one")
    pt.key("Escape")
    wait_for("the history window to close", lambda: not box(app, "Said this game"))
    print("F9 listed %d bursts, the newest current, and Escape closed it." % len(lines))
    return lines


def orca_quits_and_comes_back(voice, orca, session):
    """Returns Orca's two logs and the time between them."""
    orca_named_the_start_focus(session["orca"], orca)
    quit_at = time.time()
    pressed = press("F5")
    heard = heard_since(voice, pressed, r"You currently have", 5.0)
    if not heard or heard["start"] - pressed > 2.0:
        raise Failure("with Orca gone, F5 was not heard within 2 s:\n%s" % show(voice, pressed))
    print("Orca quit: F5 heard %.2f s after the key." % (heard["start"] - pressed))
    second, log = start_orca(session["work"], session["env"], voice, "orca-again")
    session["children"].append(second)
    session["orca"] = second
    back_at = time.time()
    time.sleep(2.0)  # the game notices within 2 s
    pressed = press("F7")
    if not heard_since(voice, pressed, r"The current category is", 10.0):
        raise Failure("F7 was not heard after Orca came back:\n%s" % show(voice, pressed))
    print("Orca back: F7 heard.")
    return [orca, log], (quit_at, back_at)


def every_burst_through_orca(voice, history, logs, gap):
    """Once Orca has ended: every burst F9 listed is Orca's speech and braille, in order, and
    the server spoke nothing else while Orca listened. (At the splash Orca is still getting
    to know the new program and does not fetch the title: the server says it.)"""
    said = [u.strip() for log in logs for u in log.utterances()]
    braille = [b.strip() for log in logs for b in log.braille()]
    for text in ["Quillow. Version 0.3", "The category is, %s. The current" % CATEGORY,
                 "Spinning the wheel.", "You have 0 free spins."]:
        if not any(line.startswith(text) for line in history):
            raise Failure("F9 did not list %r: %r" % (text, history))
    # A burst that came while Orca was busy is taken into the notification still waiting
    # for it: one of Orca's utterances may hold a few bursts in a row.
    at, rest = 0, None
    for line in history:
        if rest is not None and rest.startswith(line):
            rest = rest[len(line):].lstrip()
            continue
        found = next((i for i in range(at, len(said)) if said[i].startswith(line)), None)
        if found is None:
            if re.fullmatch(r"Spinning the wheel\.|\d+ dollars\.|Sorry, .*|Quillow\. Version .*",
                            line):
                continue  # the second Space of the spin cut it; the splash's title
            raise Failure("Orca did not say %r in its turn; Orca said:\n%s"
                          % (line, "\n".join(said)))
        if not any(b.startswith(line) for b in braille):
            raise Failure("%r was no braille line of Orca's" % line)
        at, rest = found + 1, said[found][len(line):].lstrip()
    alone = [t for t in voice.texts() if not gap[0] <= t["start"] <= gap[1] + 2.0
             and not any(t["text"].strip() in u for u in said)
             and t["text"].strip() not in ("Quillow.", "Version 0.3")]
    if alone:
        raise Failure("the speech server spoke texts of the game beside Orca: %r"
                      % [t["text"] for t in alone])
    print("All %d bursts were Orca's speech and braille, in order, and none the server's."
          % len(history))


def orca_named_the_start_focus(orca_process, orca):
    """Once Orca has ended (and written out its debug file): before Orca said anything of
    the Spin button, it said the puzzle box's name aloud. Orca asks the game about its
    events only once the start-up sounds let the game answer; by then the puzzle box has
    the focus, and Orca must still announce it, not move there silently."""
    pt.stop(orca_process, grace=15)
    said = orca.utterances()
    puzzle = next((i for i, t in enumerate(said) if t.startswith("Current Puzzle")), None)
    spin = next((i for i, t in enumerate(said) if "Spin Wheel" in t), len(said))
    if puzzle is None or spin < puzzle:
        raise Failure("at start Orca did not name the puzzle box; it said: %r" % said[:8])
    print("At start Orca said %r." % said[puzzle])


if __name__ == "__main__":
    sys.exit(main())
