"""The studio's page in a real browser: headless Chromium driven by Selenium
against a real studio process. Screenshots go to the folder named by
RAVELLINE_STUDIO_SHOTS (default: a temporary folder, removed)."""

import json
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from studio_process import Studio, tool_path  # noqa: E402

from selenium import webdriver  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402

SCENE = {
    "composition": {"width": 640, "height": 360, "frame_rate": 10, "duration": 2, "background": "#10141c"},
    "layer": {"text": "Studio", "font": "DejaVu Sans:bold", "font_size": 90, "fill_color": "#f4c95d",
              "justification": "center",
              "position": {"keyframes": [[0.0, [320, 330]], [1.0, [320, 210]]]}},
    "effect": {"DELAY_FRAMES": 2, "OPACITY": {"keyframes": [[0.0, 0], [0.8, 100]]}},
}

# The frame on screen, as a digest of its pixels read back from the image.
FRAME_DIGEST = """
const img = document.getElementById('frame');
if (!img.complete || !img.naturalWidth) return null;
const canvas = document.createElement('canvas');
canvas.width = img.naturalWidth; canvas.height = img.naturalHeight;
const context = canvas.getContext('2d');
context.drawImage(img, 0, 0);
const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
let hash = 0;
for (let i = 0; i < data.length; i += 7) hash = (hash * 31 + data[i]) | 0;
return [img.dataset.frame, img.dataset.revision, canvas.width, hash];
"""


def new_driver():
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    for argument in ["--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--disable-gpu",
                     "--window-size=1400,900"]:
        options.add_argument(argument)
    service = Service(shutil.which("chromedriver") or "/usr/bin/chromedriver")
    return webdriver.Chrome(service=service, options=options)


class StudioBrowserTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.scene = os.path.join(self.dir.name, "title.json")
        self.original = json.dumps(SCENE, indent=1)
        with open(self.scene, "w") as f:
            f.write(self.original)
        self.shots = os.environ.get("RAVELLINE_STUDIO_SHOTS") or os.path.join(self.dir.name, "shots")
        os.makedirs(self.shots, exist_ok=True)
        self.studio = Studio(tool_path(), self.scene, cwd=self.dir.name)
        self.driver = new_driver()
        self.wait = WebDriverWait(self.driver, 120, poll_frequency=0.05)
        self.driver.get(self.studio.url)

    def tearDown(self):
        self.driver.quit()
        self.studio.stop()
        self.dir.cleanup()

    def shown(self):
        return self.driver.execute_script(FRAME_DIGEST)

    def wait_for_frame(self, frame=None, revision=None, unlike=None):
        def ready(_):
            digest = self.shown()
            if digest is None:
                return False
            if frame is not None and digest[0] != str(frame):
                return False
            if revision is not None and digest[1] != str(revision):
                return False
            if unlike is not None and digest[3] == unlike[3]:
                return False
            return digest
        return self.wait.until(ready)

    def control(self, target):
        return self.driver.find_element(By.CSS_SELECTOR, f'.control[data-target="{target}"] input, '
                                                         f'.control[data-target="{target}"] textarea')

    def type_into(self, target, text):
        field = self.control(target)
        field.send_keys(Keys.CONTROL, "a")  # typed over, so no empty value goes first
        field.send_keys(text)
        field.send_keys(Keys.TAB)  # the change goes when the field is left

    def messages(self, kind):
        return [item.text for item in self.driver.find_elements(By.CSS_SELECTOR, f"#messages li.{kind}")]

    def shot(self, name):
        self.driver.save_screenshot(os.path.join(self.shots, name))

    def test_the_page_shows_scrubs_changes_refuses_saves_and_reloads(self):
        # The page loads, with the token moved into a cookie, and shows frame 1.
        first = self.wait_for_frame(frame=1, revision=1)
        self.assertNotIn("token", self.driver.current_url)
        self.assertEqual(first[2], 320, "the preview is at half resolution by default")
        names = [e.text for e in self.driver.find_elements(By.CSS_SELECTOR, "#effect-controls .control .id")]
        self.assertTrue(any(n.startswith("DELAY_FRAMES") for n in names), names)
        self.assertTrue(self.driver.find_elements(By.CSS_SELECTOR, "#keys .key"), "no keys on the timeline")

        # Scrubbing: End, arrows and a drag on the timeline change the frame.
        timeline = self.driver.find_element(By.ID, "timeline")
        timeline.click()
        timeline.send_keys(Keys.END)
        last = self.wait_for_frame(frame=20, unlike=first)
        timeline.send_keys(Keys.ARROW_LEFT)
        self.wait_for_frame(frame=19)
        timeline.send_keys(Keys.HOME)
        self.assertEqual(self.wait_for_frame(frame=1), first, "a scrub back shows the same frame")
        webdriver.ActionChains(self.driver).move_to_element_with_offset(timeline, 0, 0).click_and_hold() \
            .move_by_offset(200, 0).release().perform()
        dragged = self.wait_for_frame(unlike=first)
        self.assertNotIn(dragged[0], ("1",))
        timeline.send_keys(Keys.END)
        self.wait_for_frame(frame=20)
        self.shot("studio-page.png")

        # A changed parameter changes the frame.
        self.type_into("layer.text", "Changed")
        changed = self.wait_for_frame(frame=20, revision=2, unlike=last)
        self.assertIn("layer.text", self.driver.find_element(By.ID, "unsaved").text)

        # A bad value shows the command line's line; the last good frame stays.
        self.type_into("DELAY_FRAMES", "-5000")
        self.wait.until(lambda _: any("--set DELAY_FRAMES=-5000" in m for m in self.messages("error")))
        self.assertTrue(self.messages("error")[0].startswith("ravelline-render: --set DELAY_FRAMES=-5000: "))
        self.assertEqual(self.shown(), changed)
        self.shot("studio-refused-value.png")

        # Save writes the file and keeps the previous version.
        # The backup is written before the scene, so the files are read once the page says it saved.
        self.driver.find_element(By.ID, "save").click()
        self.wait.until(lambda _: self.driver.find_element(By.ID, "unsaved").text == "")
        with open(self.scene + ".bak") as f:
            self.assertEqual(f.read(), self.original)
        with open(self.scene) as f:
            saved = json.load(f)
        self.assertEqual(saved["layer"]["text"], "Changed")
        self.assertEqual(saved["effect"]["OPACITY"]["keyframes"], SCENE["effect"]["OPACITY"]["keyframes"])

        # An edit made elsewhere reloads, and the page's unsaved change is kept and named.
        self.type_into("layer.font_size", "60")
        after_size = self.wait_for_frame(revision=4)
        saved["layer"]["text"] = "Outside"
        with open(self.scene + ".new", "w") as f:
            json.dump(saved, f)
        os.replace(self.scene + ".new", self.scene)
        self.wait_for_frame(revision=5, unlike=after_size)
        self.wait.until(lambda _: any("unsaved changes are kept: layer.font_size" in m
                                      for m in self.messages("note")))
        self.assertIn("layer.font_size", self.driver.find_element(By.ID, "unsaved").text)

        # The render button writes the outputs and shows their paths.
        self.driver.find_element(By.ID, "render").click()
        self.wait.until(lambda _: self.driver.find_element(By.ID, "render-progress").text == "render done")
        wrote = [e.text for e in self.driver.find_elements(By.CSS_SELECTOR, "#render-output li.wrote")]
        self.assertIn("wrote 20 frames: out/title/frame_00001.png ... out/title/frame_00020.png", wrote)
        for frame in (1, 20):
            self.assertTrue(os.path.exists(os.path.join(self.dir.name, "out", "title", f"frame_{frame:05}.png")))
        self.shot("studio-rendered.png")


if __name__ == "__main__":
    if len(sys.argv) > 1:
        os.environ["RAVELLINE_RENDER_TOOL"] = sys.argv.pop(1)
    unittest.main(verbosity=2)
