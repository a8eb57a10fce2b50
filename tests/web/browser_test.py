#!/usr/bin/python3
"""The web build of the demo as a reader meets it in Chromium: the title shows, Right starts the
story, a choice is taken, a larger text is chosen, Control+S saves into the browser's storage, and
after a reload Continue brings back the same screen, larger text included. Nothing the program
or its runtime prints may reach the console.

usage: browser_test.py WEB_FOLDER SCREENSHOT_FOLDER
The screenshots of each step are kept in SCREENSHOT_FOLDER for a person to look at."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_page  # noqa: E402
from PIL import ImageChops  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402

WEB_FOLDER = None
SHOTS = None
WIDTH, HEIGHT = 1280, 720

# The demo's own colours, where a step shows them on a large flat patch of the screen.
LAMP = (0xFF, 0xE9, 0x8A)  # the lighthouse's lamp behind the title menu
TITLE_TEXT = (0xFF, 0xD9, 0x8A)  # Style:title-text
MARA = (0x2F, 0x5D, 0x3A)  # Mara's dress, once she stands on the pier
CHOICE_SELECTED = (0x2F, 0x5D, 0x3A)  # choice-select-text-fill, nearly opaque
LAMP_ROOM_GLOW = (0xFF, 0xF6, 0xD5)  # the lamp in the lamp room, after the choice

# Every file the program writes lands in this IndexedDB database (the page's /data).
READ_STORAGE = """
var done = arguments[arguments.length - 1];
var request = indexedDB.open('/data');
request.onerror = function () { done({}); };
request.onsuccess = function () {
  var store = request.result.transaction(['FILE_DATA']).objectStore('FILE_DATA');
  var files = {};
  store.openCursor().onsuccess = function (event) {
    var cursor = event.target.result;
    if (!cursor) { done(files); return; }
    var contents = cursor.value.contents;
    files[cursor.key] = contents ? Array.from(contents) : null;
    cursor.continue();
  };
};
"""

# What the browser says of its own accord: the deprecation of the Web Audio node SDL's audio uses
# (a notice about the library's choice, on every page that plays sound through it).
BROWSER_NOTICES = ("The ScriptProcessorNode is deprecated",)


def near(pixel, colour, tolerance=12):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


def count_near(image, box, colour, tolerance=12):
    return sum(1 for p in image.crop(box).getdata() if near(p, colour, tolerance))


def difference(a, b):
    """The share of pixels where a channel differs by more than a rounding step."""
    red, green, blue = ImageChops.difference(a, b).split()
    largest = ImageChops.lighter(ImageChops.lighter(red, green), blue)
    return largest.point(lambda v: 255 if v > 8 else 0).histogram()[255] / (a.width * a.height)


class BrowserTest(unittest.TestCase):
    def setUp(self):
        self.server = web_page.static_server(WEB_FOLDER)
        self.url = self.server.__enter__() + "index.html"
        self.addCleanup(self.server.__exit__, None, None, None)
        self.browser = web_page.chromium(WIDTH, HEIGHT)
        self.driver = self.browser.__enter__()
        self.addCleanup(self.browser.__exit__, None, None, None)
        self.console = []
        self.addCleanup(self.print_console)

    # --- the reader's hands and eyes ------------------------------------------------------------

    def keys(self, *keys):
        actions = ActionChains(self.driver)
        for key in keys:
            actions.send_keys(key)
        actions.perform()

    def chord(self, modifier, key):
        ActionChains(self.driver).key_down(modifier).send_keys(key).key_up(modifier).perform()

    def shot(self, name=None):
        image = web_page.screenshot(self.driver)
        self.assertEqual(image.size, (WIDTH, HEIGHT))
        if name:
            image.save(os.path.join(SHOTS, name + ".png"))
        return image

    def wait_for(self, what, name, condition, timeout=60):
        """Waits until the screen meets CONDITION; keeps the last screen as NAME either way."""
        last = [None]

        def check():
            last[0] = self.shot()
            return condition(last[0])

        try:
            web_page.wait_until(what, check, timeout)
        finally:
            if last[0] is not None:
                last[0].save(os.path.join(SHOTS, name + ".png"))
        return last[0]

    def settled(self, name, quiet=1.5):
        """The screen once it has not changed for QUIET seconds (text shown, views still)."""
        state = {"image": None, "since": None}

        def check():
            image = self.shot()
            now = time.monotonic()
            if state["image"] is None or ImageChops.difference(image, state["image"]).getbbox():
                state["image"], state["since"] = image, now
                return False
            return now - state["since"] >= quiet

        web_page.wait_until(f"the screen to settle for {name}", check, 60, 0.25)
        state["image"].save(os.path.join(SHOTS, name + ".png"))
        return state["image"]

    def storage(self):
        return self.driver.execute_async_script(READ_STORAGE)

    def file_in_storage(self, name):
        for path, contents in self.storage().items():
            if path.endswith("/" + name) and contents:
                return bytes(contents)
        return None

    def open_page(self, load):
        load()
        # The page exists once the driver returns; its program starts when its files are in.
        web_page.wait_until(
            "the program to start",
            lambda: self.driver.execute_script("return !!(window.Module && Module.calledRun)"),
        )

    def take_console(self):
        for entry in self.driver.get_log("browser"):
            if not any(notice in entry["message"] for notice in BROWSER_NOTICES):
                self.console.append(f"{entry['level']} {entry['source']}: {entry['message']}")

    def print_console(self):
        # Shown with a failure: what the page said may explain it.
        self.take_console()
        for line in self.console:
            print(line, file=sys.stderr)

    # --- the reader's evening -------------------------------------------------------------------

    def wait_for_title(self, name):
        return self.wait_for(
            "the title screen",
            name,
            lambda s: near(s.getpixel((1050, 135)), LAMP)
            and count_near(s, (300, 0, 980, 90), TITLE_TEXT) > 2000,
        )

    def test_a_reader_saves_and_continues_after_a_reload(self):
        self.open_page(lambda: self.driver.get(self.url))
        self.wait_for_title("1-title")

        self.keys(Keys.ARROW_RIGHT)
        self.wait_for(
            "Mara on the pier and the dialog box",
            "2-first-block",
            lambda s: near(s.getpixel((280, 450)), MARA) and s.getpixel((960, 525))[2] < 70,
        )

        # Skip to the choice between the lamp and the letter, select the letter, take it.
        self.chord(Keys.CONTROL, Keys.ARROW_RIGHT)
        self.settled("3-choice")
        self.keys(Keys.ARROW_DOWN, Keys.ARROW_DOWN)
        choice = self.settled("4-letter-selected")
        self.assertGreater(count_near(choice, (0, 0, WIDTH, HEIGHT // 2), CHOICE_SELECTED, 24), 5000)
        self.keys(Keys.ARROW_RIGHT)
        self.wait_for(
            "the lamp room after the choice",
            "5-after-choice",
            lambda s: near(s.getpixel((640, 300)), LAMP_ROOM_GLOW, 16),
        )
        before_scale = self.settled("6-letter")

        # Larger text: a reader's setting, written to the settings file at once.
        self.chord(Keys.CONTROL, "=")
        block = self.settled("7-larger-text")
        self.assertGreater(difference(block, before_scale), 0.001, "Control+Plus changed nothing")
        web_page.wait_until(
            "the settings file in the browser's storage",
            lambda: b"text-scale 1.1" in (self.file_in_storage("demo.usr") or b""),
        )

        self.chord(Keys.CONTROL, "s")
        web_page.wait_until(
            "the quick save in the browser's storage",
            lambda: self.file_in_storage("quick.sav"),
        )
        self.shot("8-saved")
        self.take_console()

        # A new visit: the program starts afresh from what the browser kept.
        self.open_page(self.driver.refresh)
        self.wait_for_title("9-title-after-reload")
        settings = self.file_in_storage("demo.usr")
        self.assertIn(b"text-scale 1.1", settings or b"")

        self.keys(Keys.ARROW_RIGHT)  # Continue, selected first once there is a save
        restored = self.wait_for(
            "the saved block, as it was",
            "10-continued",
            lambda s: difference(s, block) < 0.002,
        )
        self.assertLess(difference(restored, block), 0.002)
        self.take_console()
        self.assertEqual(self.console, [], "the page wrote to the console")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    WEB_FOLDER, SHOTS = sys.argv[1], sys.argv[2]
    os.makedirs(SHOTS, exist_ok=True)
    unittest.main(argv=sys.argv[:1], verbosity=2)
