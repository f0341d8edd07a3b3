#!/usr/bin/env python3
"""The program on a real desktop: an X server (Xvfb, 1920 x 1080) with a
window manager (openbox), driven with the mouse and keys (xdotool) as a
person would, looked at through screenshots (import).

Every stack of windows in STACKS is opened in a fresh program over a fresh
profile; at each "check" the program must be idle within a second (CPU
time over 3 s under a few percent) with its memory not growing, and every
title bar must lie inside the work area. Keys must reach the window in
front (Esc or Enter closes it). Then the slideshow is run over a store of
pictures made here, and its screenshots are read by pixels: a WMF and an
EMF are drawn, a turned photo keeps its shape, the texts read on white and
on red.

    scripts/desktop_check.py [--build build] [--keep DIR]

Needs Xvfb, openbox, xdotool, xwininfo, xprop and ImageMagick's import and
convert (scripts/deps.sh installs them). Starts and stops its own X server
on a free display. Prints one line per check and "N passed, N failed".
"""
import argparse
import email.message
import email.utils
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PICTURES = os.path.join(ROOT, "tests", "data", "pictures")
SCREEN_W, SCREEN_H = 1920, 1080
TIMEOUT = 20  # seconds for a window to come or go
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")

# Where things are in the windows, from their client area's corner. The
# program lays its windows out itself, with the fonts it is built with.
MAIN_ROWS = (270, 107, 20)  # x, y of the first message row, row height
TOOLBAR = {"Lumivane": (60, 63), "Slide Show": (178, 63), "Attachments Manager": (323, 63), "Settings": (457, 63)}
SETTINGS_ABOUT = (56, 648)
SETTINGS_BROWSE = (442, 549)
EXPORT_BROWSE = (598, 148)
EXPORT_OK = (515, 533)
PREVIEW_SLIDESHOW = (90, 101)
PREVIEW_CLOSE = (1480, 815)


class Failed(Exception):
    pass


def run(*args, check=True, timeout=15):
    done = subprocess.run(args, capture_output=True, text=True, timeout=timeout)
    if check and done.returncode != 0:
        raise Failed(f"{' '.join(args)}: {done.stderr.strip()}")
    return done.stdout


class Desktop:
    """Xvfb and openbox on a display of their own."""

    def __enter__(self):
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", f"{SCREEN_W}x{SCREEN_H}x24", "-nolisten", "tcp"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if not number:
            raise Failed("Xvfb did not start")
        os.environ["DISPLAY"] = ":" + number
        self.wm = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        until(lambda: "window id" in run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False),
              "the window manager")
        return self

    def __exit__(self, *exc):
        for p in (self.wm, self.xvfb):
            p.terminate()
            try:
                p.wait(10)
            except subprocess.TimeoutExpired:
                p.kill()


def until(predicate, what, timeout=TIMEOUT):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(0.2)
    raise Failed(f"waited {timeout} s for {what}")


def comes(predicate, what, timeout=TIMEOUT):
    """Whether `predicate` holds within `timeout`: for a check, not a step."""
    try:
        until(predicate, what, timeout)
        return True
    except Failed:
        return False


def work_area():
    values = [int(v) for v in re.findall(r"\d+", run("xprop", "-root", "_NET_WORKAREA").split("=")[1])]
    return values[:4]


class Program:
    """One lumivane-host on a profile of its own."""

    def __init__(self, build, home, settings=None, store=None):
        self.profile = os.path.join(home, "profile")
        os.makedirs(os.path.join(self.profile, "registry"))
        if settings:
            lines = "".join(f'"{k}"=dword:{v:08x}\n' for k, v in settings.items())
            with open(os.path.join(self.profile, "registry", "HKEY_CURRENT_USER.reg"), "w") as f:
                f.write(f"REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quenstor\\Lumivane\\Settings]\n{lines}\n")
        args = [os.path.join(build, "lumivane-host"), "--profile", self.profile]
        if store:
            args += ["--store", store]
        self.log = open(os.path.join(home, "host.log"), "w")
        env = dict(os.environ)
        env.pop("QT_QPA_PLATFORM", None)  # the tests' offscreen drawing: here the windows are real
        self.process = subprocess.Popen(args, stdout=self.log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                        env=env)
        self.main = until(lambda: self.find(r" - Mail$"), "the main window")
        # The add-in's toolbar comes once it is connected, and moves the list down.
        until(lambda: "add-in connected" in open(self.log.name).read(), "the add-in")
        time.sleep(1.0)

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()

    def windows(self):
        """The program's windows on screen: id -> title."""
        if self.process.poll() is not None:
            raise Failed(f"the program ended (status {self.process.returncode})")
        ids = run("xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid), check=False).split()
        return {w: run("xdotool", "getwindowname", w, check=False).strip() for w in ids}

    def find(self, pattern):
        for w, title in self.windows().items():
            if re.search(pattern, title):
                return w
        return None

    def cpu_and_memory(self):
        with open(f"/proc/{self.process.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        with open(f"/proc/{self.process.pid}/status") as f:
            rss = int(re.search(r"VmRSS:\s+(\d+)", f.read()).group(1))
        return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS, rss


def client(window):
    info = run("xwininfo", "-id", window)
    get = lambda name: int(re.search(name + r":\s+(-?\d+)", info).group(1))
    return get("Absolute upper-left X"), get("Absolute upper-left Y"), get("Width"), get("Height")


def frame(window):
    found = re.findall(r"\d+", run("xprop", "-id", window, "_NET_FRAME_EXTENTS", check=False).split("=")[-1])
    return [int(v) for v in found] if len(found) == 4 else [0, 0, 0, 0]


def click(x, y, double=False):
    run("xdotool", "mousemove", str(x), str(y))
    time.sleep(0.1)
    run("xdotool", "click", *(["--repeat", "2", "--delay", "80"] if double else []), "1")


def click_in(window, offset, double=False):
    x, y, _, _ = client(window)
    click(x + offset[0], y + offset[1], double)


# ---- the checks at every stack ----

def check_stack(program, name, results):
    time.sleep(1.0)  # idle within a second
    cpu0, rss0 = program.cpu_and_memory()
    time.sleep(3.0)
    cpu1, rss1 = program.cpu_and_memory()
    used, grown = (cpu1 - cpu0) / 3.0, (rss1 - rss0) / 1024.0
    results.expect(used < 0.10, f"{name}: idle ({used:.0%} of a core over 3 s)")
    results.expect(grown < 8, f"{name}: memory steady ({grown:+.1f} MB over 3 s)")
    left, top, width, height = work_area()
    for w, title in program.windows().items():
        x, y, cw, _ = client(w)
        fl, fr, ft, _ = frame(w)
        bar = (x - fl, y - ft, cw + fl + fr, ft)
        inside = bar[0] >= left and bar[1] >= top and bar[0] + bar[2] <= left + width and bar[1] + bar[3] <= top + height
        results.expect(inside, f"{name}: title bar of \"{title}\" inside the work area {bar}")


class Results:
    def __init__(self):
        self.passed = self.failed = 0

    def expect(self, ok, what):
        print(("ok     " if ok else "FAILED ") + what, flush=True)
        if ok:
            self.passed += 1
        else:
            self.failed += 1


# ---- the stacks ----
# Each step: (verb, arguments...). "check" runs the checks on what is open.

def do(program, steps, name, results, keep):
    for step in steps:
        verb, args = step[0], step[1:]
        if verb == "row":
            x, y, h = MAIN_ROWS
            click_in(program.main, (x, y + h * (args[0] - 1)), double=len(args) > 1)
        elif verb == "toolbar":
            click_in(program.main, TOOLBAR[args[0]])
        elif verb == "manager":  # the Attachments Manager's menu and an entry's key
            click_in(program.main, TOOLBAR["Attachments Manager"])
            time.sleep(0.5)
            run("xdotool", "key", args[0])
        elif verb == "wait":
            until(lambda: program.find(args[0]), f'a window "{args[0]}"')
        elif verb == "click":
            click_in(until(lambda: program.find(args[0]), args[0]), args[1])
        elif verb == "move":
            run("xdotool", "windowmove", until(lambda: program.find(args[0]), args[0]), str(args[1]), str(args[2]))
        elif verb == "type":
            time.sleep(0.3)
            run("xdotool", "type", "--delay", "5", args[0])
        elif verb == "press":  # a key in the window in front, which may come back
            window = until(lambda: program.find(args[0]), args[0])
            run("xdotool", "windowactivate", "--sync", window, check=False)
            run("xdotool", "key", args[1])
            time.sleep(1.0)
        elif verb == "key":  # a key in the window in front; it goes
            title, key = args
            window = until(lambda: program.find(title), title)
            run("xdotool", "windowactivate", "--sync", window, check=False)
            run("xdotool", "key", key)
            gone = comes(lambda: window not in program.windows(), f'"{title}" to go after {key}', timeout=10)
            results.expect(gone, f"{name}: {key} reaches \"{title}\" and closes it")
        elif verb == "check":
            check_stack(program, f"{name} [{args[0]}]", results)
            if keep:
                shot(os.path.join(keep, re.sub(r"\W+", "-", f"{name} {args[0]}") + ".png"))
        else:
            raise ValueError(verb)


STACKS = [
    ("main window", {}, [("check", "alone")]),
    ("settings and about", {}, [
        ("toolbar", "Settings"), ("wait", "^Settings - Lumivane$"), ("check", "settings"),
        ("click", "^Settings - Lumivane$", SETTINGS_ABOUT), ("wait", "^About Lumivane$"), ("check", "about over settings"),
        ("key", "^About Lumivane$", "Escape"), ("check", "settings again"),
        ("key", "^Settings - Lumivane$", "Escape"), ("check", "main window again")]),
    ("name conflict", {}, [
        ("row", 2), ("manager", "o"), ("wait", r"^Save Pictures\?$"), ("check", "question"),
        ("key", r"^Save Pictures\?$", "Return"), ("wait", r"^Overwrite File\?$"), ("check", "conflict dialog"),
        ("move", r"^Overwrite File\?$", 300, 200), ("check", "conflict dialog moved"),
        ("press", r"^Overwrite File\?$", "Return"), ("wait", r"^Overwrite File\?$"), ("check", "second conflict"),
        ("key", r"^Overwrite File\?$", "Return"), ("check", "main window again")]),
    ("export", {}, [
        ("row", 1), ("manager", "e"), ("wait", "^Export"), ("check", "export dialog"),
        ("click", "^Export", EXPORT_BROWSE), ("wait", "^Select a folder"), ("check", "folder picker over it"),
        ("type", "~"), ("key", "^Select a folder", "Return"), ("check", "export dialog again"),
        ("click", "^Export", EXPORT_OK), ("wait", "^(Export Complete|Nothing Exported)$"), ("check", "message box over it"),
        ("key", "^(Export Complete|Nothing Exported)$", "Return"), ("check", "export dialog after the export"),
        ("key", "^Export", "Escape"), ("check", "main window again")]),
    ("folder picker", {}, [
        ("toolbar", "Settings"), ("wait", "^Settings - Lumivane$"),
        ("click", "^Settings - Lumivane$", SETTINGS_BROWSE), ("wait", "^Choose a default folder"), ("check", "picker"),
        ("type", "/tmp"), ("key", "^Choose a default folder", "Return"), ("check", "settings again")]),
    ("preview and slideshow", {}, [
        ("row", 1), ("toolbar", "Lumivane"), ("wait", r"^Lumivane \[message"), ("check", "preview"),
        ("click", r"^Lumivane \[message", PREVIEW_SLIDESHOW), ("wait", "^Slide Show - Lumivane$"),
        ("check", "slideshow over the preview"), ("key", "^Slide Show - Lumivane$", "Escape"),
        ("check", "preview again")]),
    ("slideshow", {}, [
        ("row", 1), ("toolbar", "Slide Show"), ("wait", "^Slide Show - Lumivane$"), ("check", "slideshow"),
        ("key", "^Slide Show - Lumivane$", "Escape")]),
    ("message window tiled one above the other", {"AutoDisplayOrientationOptions": 1}, [
        ("row", 1, "double"), ("wait", " - Message$"), ("wait", r"^Lumivane \[message"), ("check", "tiled")]),
    ("message window tiled side by side", {"AutoDisplayOrientationOptions": 2}, [
        ("row", 1, "double"), ("wait", " - Message$"), ("wait", r"^Lumivane \[message"), ("check", "tiled")]),
]


# ---- pictures on screen ----

class Shot:
    """The screen's pixels as (r, g, b)."""

    def __init__(self, raw):
        self.raw = raw

    def px(self, x, y):
        i = 3 * (y * SCREEN_W + x)
        return tuple(self.raw[i:i + 3])


def shot(path=None):
    # The slideshow hides its texts when the mouse rests for 5 s.
    run("xdotool", "mousemove_relative", "--", "1" if int(time.monotonic() * 5) % 2 else "-1", "0")
    time.sleep(0.05)
    raw = subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"], capture_output=True, timeout=30,
                         check=True).stdout
    if path:
        subprocess.run(["convert", "-size", f"{SCREEN_W}x{SCREEN_H}", "-depth", "8", "rgb:-", path], input=raw,
                       timeout=30, check=True)
    return Shot(raw)


def box_of(screen, test, x0, y0, x1, y1):
    """The bounding box of the pixels passing `test` in a region, or None."""
    xs, ys = [], []
    for y in range(y0, y1):
        for x in range(x0, x1):
            if test(screen.px(x, y)):
                xs.append(x)
                ys.append(y)
    return (min(xs), min(ys), max(xs) + 1, max(ys) + 1) if xs else None


def count(screen, test, x0, y0, x1, y1):
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if test(screen.px(x, y)))


dark = lambda c: max(c) < 60
white = lambda c: min(c) > 230
red = lambda c: c[0] > 180 and c[1] < 80 and c[2] < 80
lit = lambda c: max(c) > 40


def drawing_shown(screen, width):
    """A metafile's rectangle: on white paper in the middle of the black
    screen, white inside, with a dark outline near the paper's left edge."""
    cx, cy = SCREEN_W // 2, SCREEN_H // 2
    paper = box_of(screen, lit, cx - 400, cy - 300, cx + 400, cy + 300)
    if not paper:
        return False
    if paper[2] - paper[0] != width:
        return False
    if count(screen, lambda c: not white(c), cx - 40, cy - 30, cx + 40, cy + 30) > 0:
        return False
    edge = paper[0] + width // 24
    return any(max(screen.px(x, cy)) < 200 for x in range(edge - 3, edge + 4))


def slides(build, home, results, keep):
    """The slideshow over pictures made here; keys step through them."""
    store = os.path.join(home, "store")
    for sub in ("cur", "new", "tmp"):
        os.makedirs(os.path.join(store, sub))
    made = os.path.join(home, "made")
    os.makedirs(made)
    # GIF: the slideshow leaves PNG out.
    for colour in ("white", "red"):
        run("convert", "-size", f"{SCREEN_W}x{SCREEN_H}", f"xc:{colour}", os.path.join(made, f"{colour}.gif"))
    messages = [
        ("Shapes", [("1-white.gif", "white.gif"), ("2-drawing.emf", None), ("3-drawing.wmf", None),
                    ("4-turned.jpg", "oriented-6.jpg")]),
        ("Red", [("red.gif", "red.gif")]),
        ("White", [("white.gif", "white.gif")]),
    ]
    for n, (subject, files) in enumerate(messages):
        m = email.message.EmailMessage()
        m["From"], m["To"], m["Subject"] = "Ada <ada@example.org>", "You <you@example.org>", subject
        m["Date"] = email.utils.formatdate(1_780_000_000 + 60 * n)
        m.set_content("Pictures.")
        for name, source in files:
            source = os.path.join(made, source) if source in ("white.gif", "red.gif") else \
                os.path.join(PICTURES, source or name.split("-", 1)[1])
            with open(source, "rb") as f:
                m.add_attachment(f.read(), maintype="image", subtype="octet-stream", filename=name)
        with open(os.path.join(store, "cur", f"{n + 1}.lumivane:2,S"), "wb") as f:
            f.write(bytes(m))

    program = Program(build, os.path.join(home, "p"), {"SlideShowInterval": 1}, store)
    try:
        cx, cy = SCREEN_W // 2, SCREEN_H // 2

        def show(row):
            x, y, h = MAIN_ROWS
            click_in(program.main, (x, y + h * (row - 1)))
            click_in(program.main, TOOLBAR["Slide Show"])
            return until(lambda: program.find("^Slide Show - Lumivane$"), "the slideshow")

        def step(window, key, test, what, name):
            run("xdotool", "windowactivate", "--sync", window, check=False)
            run("xdotool", "key", key)
            ok = comes(lambda: test(shot()), what, timeout=10)
            if keep:
                shot(os.path.join(keep, f"slide-{name}.png"))
            results.expect(ok, f"slideshow: {what}")

        show_window = show(1)
        # The hint over a white picture keeps its dark edge.
        step(show_window, "Home", lambda s: white(s.px(cx, cy)) and count(s, dark, 0, 0, 300, 40) > 40,
             "the white hints read on a white picture", "white")
        step(show_window, "Right", lambda s: drawing_shown(s, 480), "the EMF is drawn", "emf")
        step(show_window, "Right", lambda s: drawing_shown(s, 240), "the WMF is drawn", "wmf")

        def upright(s):
            b = box_of(s, lit, cx - 200, cy - 200, cx + 200, cy + 200)
            if not b or (b[2] - b[0]) != 2 * (b[3] - b[1]):
                return False
            # red top left, yellow bottom right
            return red(s.px(b[0] + 2, b[1] + 2)) and s.px(b[2] - 3, b[3] - 3)[2] < 80

        step(show_window, "Right", upright, "the turned photo is upright in its own shape (2:1)", "turned")
        run("xdotool", "key", "Escape")
        until(lambda: not program.find("^Slide Show - Lumivane$"), "the slideshow to end")

        # Running by itself, the show ends with "END OF SLIDE SHOW" at the
        # bottom, red with a dark edge, over the last picture.
        for row, colour in ((2, "red"), (3, "white")):
            window = show(row)
            area = (cx - 100, SCREEN_H - 24, cx + 100, SCREEN_H - 4)
            # Red letters with a dark edge; not the white file name that
            # stands there while the show runs.
            letters = (lambda s: count(s, red, *area) > 20) if colour == "white" else \
                (lambda s: count(s, white, *area) < 5)
            end_text = lambda s: count(s, dark, *area) > 40 and letters(s)
            ok = comes(lambda: end_text(shot()), "END OF SLIDE SHOW", timeout=15)
            if keep:
                shot(os.path.join(keep, f"slide-end-on-{colour}.png"))
            results.expect(ok, f"slideshow: END OF SLIDE SHOW reads on a {colour} picture")
            hints = count(shot(), dark, 0, 0, 300, 40)
            results.expect(hints > 40, f"slideshow: the hints read on a {colour} picture")
            run("xdotool", "windowactivate", "--sync", window, check=False)
            run("xdotool", "key", "Escape")
            until(lambda: not program.find("^Slide Show - Lumivane$"), "the slideshow to end")
    finally:
        program.stop()


def main():
    # Stopped from outside (a time limit), the X server and the program still go.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--keep", help="keep screenshots of every check in this folder")
    parser.add_argument("--only", help="only the stacks whose name has this text (and the slideshow's pictures)")
    options = parser.parse_args()
    options.build = os.path.abspath(options.build)
    if options.keep:
        os.makedirs(options.keep, exist_ok=True)
    for tool in ("Xvfb", "openbox", "xdotool", "xwininfo", "xprop", "import", "convert"):
        if shutil.which(tool) is None:
            print(f"desktop check: {tool} is missing (scripts/deps.sh installs it)")
            return 1
    results = Results()
    # Beside the build, not in a shared temporary folder that other programs
    # keep changing under the folder picker's eyes.
    with tempfile.TemporaryDirectory(prefix="desktop-check-", dir=options.build) as home, Desktop():
        os.environ["HOME"] = home  # the program's own settings and XDG folders stay here
        for n, (name, settings, steps) in enumerate(STACKS):
            if options.only and options.only not in name:
                continue
            program = None
            try:
                program = Program(options.build, os.path.join(home, str(n)), settings)
                do(program, steps, name, results, options.keep)
            except (Failed, subprocess.TimeoutExpired) as e:
                results.expect(False, f"{name}: {e}")
            finally:
                if program:
                    program.stop()
        try:
            slides(options.build, os.path.join(home, "slides"), results, options.keep)
        except (Failed, subprocess.TimeoutExpired) as e:
            results.expect(False, f"slideshow: {e}")
    print(f"desktop: {results.passed} passed, {results.failed} failed")
    return 0 if results.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
