"""The web build in a real browser: a static server on 127.0.0.1 for the built folder and a
headless Chromium, through its driver, with a profile of its own. The browser test and the
start-up figure of the benchmarks both open the page this way.

WebGL 2 runs on Chromium's software renderer, so no GPU or display is needed."""

import contextlib
import functools
import http.server
import io
import shutil
import tempfile
import threading
import time

from PIL import Image
from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.service import Service

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    # What a web server sends for the program's files; http.server guesses from the machine's
    # MIME table, which may lack .wasm (a browser compiles wasm as it streams only with it).
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
    }

    def log_message(self, format, *args):
        pass


@contextlib.contextmanager
def static_server(folder):
    """Serves FOLDER on 127.0.0.1 at a free port; yields the base URL, stops on leaving."""
    handler = functools.partial(_QuietHandler, directory=str(folder))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield f"http://127.0.0.1:{server.server_address[1]}/"
    finally:
        server.shutdown()
        server.server_close()
        thread.join()


@contextlib.contextmanager
def chromium(width, height):
    """A headless Chromium with a fresh profile, its page WIDTH x HEIGHT CSS pixels at scale 1.
    The profile (and the page's storage in it) lasts until the browser is closed."""
    profile = tempfile.mkdtemp(prefix="quillon-chromium-")
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for argument in [
        "--headless=new",
        f"--user-data-dir={profile}",
        f"--window-size={width},{height}",
        "--force-device-scale-factor=1",
        # WebGL on the CPU: ANGLE over SwiftShader, which Chromium ships.
        "--use-angle=swiftshader",
        "--enable-unsafe-swiftshader",
        "--ignore-gpu-blocklist",
        # As root (CI), Chromium refuses its sandbox.
        "--no-sandbox",
        "--disable-dev-shm-usage",
        "--no-first-run",
        "--no-default-browser-check",
        "--disable-extensions",
        "--disable-background-networking",
        "--disable-component-update",
    ]:
        options.add_argument(argument)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
    try:
        # The window's size is the outer size; the page's own is what the story draws into.
        driver.execute_cdp_cmd(
            "Emulation.setDeviceMetricsOverride",
            {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False},
        )
        yield driver
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


def screenshot(driver, attempts=5):
    """The page as an RGB picture. A renderer that is slow to hand over its next frame (the
    software GL on a busy machine) gets a few more tries before that counts as a failure."""
    for attempt in range(attempts):
        try:
            png = driver.get_screenshot_as_png()
            break
        except TimeoutException:
            if attempt == attempts - 1:
                raise
    return Image.open(io.BytesIO(png)).convert("RGB")


def wait_until(what, condition, timeout=60.0, interval=0.1):
    """Calls CONDITION until it returns something true and returns that; raises after TIMEOUT
    seconds, naming WHAT was awaited. The timeout only bounds a hung run."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimeoutError(f"gave up waiting for {what}")
        time.sleep(interval)
