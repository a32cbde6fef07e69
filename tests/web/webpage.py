"""The page's test driver: headless Chromium on SwiftShader, steered through
its DevTools protocol over a pipe (--remote-debugging-pipe, so no network
port and no library beyond Python's own), the page served from out/web on
127.0.0.1, and the desktop Lab's headless pictures to compare with.

Every wait polls for what it needs and gives up only after a deadline that a
working page never comes near; no assertion depends on how long anything took.
"""
import base64
import fcntl
import functools
import io
import http.server
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time

from PIL import Image, ImageChops

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
WEB_DIR = os.environ.get("KELMIRA_WEB_DIR", os.path.join(ROOT, "out", "web"))
LAB_EXE = os.environ.get("KELMIRA_LAB_EXE", os.path.join(ROOT, "build", "lab", "KelmiraLab"))
SCENE_TABLE_EXE = os.environ.get("KELMIRA_SCENE_TABLE",
                                 os.path.join(ROOT, "build", "tests", "support", "kelmira_scene_table"))
DEADLINE = 120  # seconds; only a broken page waits this long


def chromium_binary():
    for name in ("chromium-headless-shell", "chromium"):
        path = shutil.which(name)
        if path:
            return path
    raise RuntimeError("no headless Chromium: bash scripts/web.sh installs chromium-headless-shell")


class PageServer:
    """out/web over HTTP on 127.0.0.1, on a free port, in a thread."""

    def __init__(self, directory=WEB_DIR):
        handler = functools.partial(_QuietHandler, directory=directory)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def url(self, query=""):
        return "http://127.0.0.1:%d/%s" % (self.httpd.server_address[1], query)

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class DevToolsError(RuntimeError):
    pass


class Browser:
    """One headless Chromium with one page, driven over the DevTools pipe."""

    def __init__(self, extra_args=(), webgl=True, window=(1920, 1080), scale=1):
        self.profile = tempfile.mkdtemp(prefix="kelmira-chromium-")
        args = [chromium_binary(), "--headless", "--remote-debugging-pipe",
                "--user-data-dir=" + self.profile, "--no-first-run", "--no-default-browser-check",
                "--window-size=%d,%d" % window, "--hide-scrollbars", "--mute-audio",
                "--force-device-scale-factor=%g" % scale]
        if webgl:
            args.append("--enable-unsafe-swiftshader")
        else:
            args += ["--disable-gpu", "--disable-software-rasterizer", "--disable-webgl"]
        if os.geteuid() == 0:
            args.append("--no-sandbox")  # Chromium refuses to run as root with its sandbox
        args += list(extra_args)
        args.append("about:blank")
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()

        def pipes_as_3_and_4():
            # Out of the way first: either pipe may itself be fd 3 or 4.
            reading = fcntl.fcntl(to_browser_r, fcntl.F_DUPFD, 10)
            writing = fcntl.fcntl(from_browser_w, fcntl.F_DUPFD, 10)
            os.dup2(reading, 3)
            os.dup2(writing, 4)

        self.log = tempfile.TemporaryFile()
        self.process = subprocess.Popen(args, pass_fds=(3, 4), preexec_fn=pipes_as_3_and_4,
                                        stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.buffer = b""
        self.next_id = 0
        self.events = []
        self.session = None
        targets = self.call("Target.getTargets")["targetInfos"]
        page = next(t for t in targets if t["type"] == "page")
        self.session = self.call("Target.attachToTarget", targetId=page["targetId"], flatten=True)["sessionId"]
        self.call("Page.enable")
        self.call("Runtime.enable")

    def close(self):
        try:
            self.call("Browser.close", _browser=True)
        except (DevToolsError, OSError):
            pass
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self.to_browser)
        os.close(self.from_browser)
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)

    # ---- protocol ----

    def _send(self, message):
        data = json.dumps(message).encode() + b"\0"
        while data:
            data = data[os.write(self.to_browser, data):]

    def _receive(self):
        while b"\0" not in self.buffer:
            chunk = os.read(self.from_browser, 1 << 20)
            if not chunk:
                raise DevToolsError("Chromium closed its DevTools pipe (exit status %s)" % self.process.poll())
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, _browser=False, **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if self.session and not _browser:
            message["sessionId"] = self.session
        self._send(message)
        while True:
            reply = self._receive()
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise DevToolsError("%s: %s" % (method, reply["error"]))
                return reply.get("result", {})
            if "method" in reply:
                self.events.append(reply)

    def evaluate(self, expression, await_promise=False):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=await_promise)
        if "exceptionDetails" in result:
            raise DevToolsError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def wait_for(self, expression, what):
        """Polls expression until it is true; its last value otherwise."""
        begin = time.monotonic()
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if self.process.poll() is not None:
                raise AssertionError("Chromium ended while waiting for %s" % what)
            if time.monotonic() - begin > DEADLINE:
                raise AssertionError("gave up waiting for %s after %d s (last value %r)" % (what, DEADLINE, value))
            time.sleep(0.02)

    # ---- the page ----

    def open(self, url):
        self.call("Page.navigate", url=url)
        self.wait_for("document.readyState === 'complete' && typeof events !== 'undefined'", "the page to load")

    def open_started(self, url):
        self.open(url)
        self.wait_for("events.includes('started') || events.includes('no-webgl2')", "the program to start")
        return self.state()

    def editor_ready(self):
        self.wait_for("pageEditor.cm !== null", "the editor")

    def editor_text(self):
        return self.evaluate("pageEditor.text()")

    def set_editor_text(self, text):
        self.evaluate("pageEditor.setText(%s)" % json.dumps(text))

    def state(self):
        return json.loads(self.evaluate("Module.UTF8ToString(Module._kelmira_state())"))

    def wait_frames_drawn(self):
        self.wait_for("events.includes('frames-drawn')", "the frames the address asks for")

    def wait_more_frames(self, count=2):
        """Until the program has drawn count more frames than now."""
        now = self.state()["framesDrawn"]
        self.wait_for("JSON.parse(Module.UTF8ToString(Module._kelmira_state())).framesDrawn >= %d" % (now + count),
                      "%d more frames" % count)

    def canvas_picture(self):
        """The canvas as shown on the page, 800x600 RGB."""
        shot = self.call("Page.captureScreenshot", format="png",
                         clip={"x": 0, "y": 0, "width": 800, "height": 600, "scale": 1})
        return Image.open(io.BytesIO(base64.b64decode(shot["data"]))).convert("RGB")

    def screenshot(self):
        """The whole window as shown, RGB."""
        shot = self.call("Page.captureScreenshot", format="png")
        return Image.open(io.BytesIO(base64.b64decode(shot["data"]))).convert("RGB")

    def count_gpu_reads(self):
        """From the next page on, every WebGL call that waits for the GPU to
        answer is listed in the page's gpuReads, by name."""
        self.call("Page.addScriptToEvaluateOnNewDocument", source="""
            window.gpuReads = [];
            for (const name of ['getUniform', 'readPixels', 'getBufferSubData', 'clientWaitSync', 'finish',
                                'getQueryParameter', 'getSyncParameter', 'getProgramParameter',
                                'getShaderParameter', 'getShaderInfoLog', 'getProgramInfoLog']) {
              const call = WebGL2RenderingContext.prototype[name];
              WebGL2RenderingContext.prototype[name] = function (...args) {
                window.gpuReads.push(name);
                return call.apply(this, args);
              };
            }""")

    def drag(self, kind, start, moves):
        """A left-button drag (kind "mouse") or a one-finger touch ("touch")
        from start through each point of moves, then released there."""
        if kind == "mouse":
            self.call("Input.dispatchMouseEvent", type="mouseMoved", x=start[0], y=start[1])
            self.call("Input.dispatchMouseEvent", type="mousePressed", x=start[0], y=start[1], button="left",
                      buttons=1, clickCount=1)
            for x, y in moves:
                self.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y, button="left", buttons=1)
            end = moves[-1]
            self.call("Input.dispatchMouseEvent", type="mouseReleased", x=end[0], y=end[1], button="left",
                      buttons=0, clickCount=1)
        else:
            self.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": start[0], "y": start[1]}])
            for x, y in moves:
                self.call("Input.dispatchTouchEvent", type="touchMove", touchPoints=[{"x": x, "y": y}])
            self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def press_named(self, key, code):
        """A key without text (Tab, Enter) pressed and released."""
        self._key("rawKeyDown", key, key, code, 0)
        self._key("keyUp", key, key, code, 0)

    def press(self, name):
        """A key pressed and released as real input events: a letter (upper
        case with Shift), or Left, Right, Up, Down, Escape."""
        named = {"Left": ("ArrowLeft", 37), "Right": ("ArrowRight", 39), "Up": ("ArrowUp", 38),
                 "Down": ("ArrowDown", 40), "Escape": ("Escape", 27)}
        if name in named:
            key, code = named[name]
            self._key("rawKeyDown", key, key, code, 0)
            self._key("keyUp", key, key, code, 0)
            return
        shift = name.isupper()
        code = ord(name.upper())
        if shift:
            self._key("rawKeyDown", "Shift", "ShiftLeft", 16, 8)
        self._key("keyDown", name, "Key" + name.upper(), code, 8 if shift else 0, text=name)
        self._key("keyUp", name, "Key" + name.upper(), code, 8 if shift else 0)
        if shift:
            self._key("keyUp", "Shift", "ShiftLeft", 16, 0)

    def _key(self, kind, key, code, virtual, modifiers, text=None):
        params = dict(type=kind, key=key, code=code, windowsVirtualKeyCode=virtual, nativeVirtualKeyCode=virtual,
                      modifiers=modifiers)
        if text:
            params["text"] = text
        self.call("Input.dispatchKeyEvent", **params)


# ---- the desktop Lab's picture of the same state ----

def page_without_webgl2(test):
    """A browser without WebGL on the page, once the page has given up on
    WebGL 2; the browser and the server are closed with the test."""
    server = PageServer()
    test.addCleanup(server.close)
    browser = Browser(webgl=False)
    test.addCleanup(browser.close)
    browser.open(server.url())
    browser.wait_for("events.includes('no-webgl2')", "the page to give up on WebGL2")
    return browser


def lab_picture(keys, frames, directory, size=None):
    """KelmiraLab's headless picture (800x600, or size "WxH") of the state
    the keys leave, in a new file under directory (the Lab replaces none)."""
    path = os.path.join(tempfile.mkdtemp(dir=directory), "lab.png")
    args = [LAB_EXE, "--screenshot", path, "--frames", str(frames), "--no-overlay"]
    if size:
        args += ["--size", size]
    if keys:
        args += ["--keys", keys]
    result = subprocess.run(args, cwd=os.path.dirname(LAB_EXE), stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=DEADLINE)
    if result.returncode != 0:
        raise AssertionError("KelmiraLab failed (%d): %s" % (result.returncode, result.stdout.decode()))
    return Image.open(path).convert("RGB"), result.stdout.decode()


def scene_table():
    """The desktop program's scene table (tests/support/SceneTableJson.cpp)."""
    result = subprocess.run([SCENE_TABLE_EXE], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, check=True,
                            timeout=DEADLINE)
    return json.loads(result.stdout)


# ---- comparing pictures of two rasterisers ----

def _largest_channel(difference):
    r, g, b = difference.split()
    return ImageChops.lighter(ImageChops.lighter(r, g), b)


def unmatched_share(a, b, distance):
    """Share of a's pixels with no pixel in b's 3x3 neighbourhood of the same
    place within distance in every channel."""
    best = None
    for dx in (-1, 0, 1):
        for dy in (-1, 0, 1):
            d = _largest_channel(ImageChops.difference(a, ImageChops.offset(b, dx, dy)))
            best = d if best is None else ImageChops.darker(best, d)
    unmatched = best.point(lambda v: 255 if v > distance else 0).histogram()[255]
    return unmatched / (a.width * a.height)


def picture_distance(a, b, distance):
    """unmatched_share both ways round: what either picture has that the other lacks."""
    return max(unmatched_share(a, b, distance), unmatched_share(b, a, distance))
