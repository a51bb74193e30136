"""Benchmark, not a test: from a changed value to the new frame on screen in
the browser, median over 20 changes, at half resolution of the demo at 1080p;
and the playback rate reached at half and quarter resolution, frames not yet
cached. Prints the figures (docs/studio.md keeps them).

  python3 tests/studio/studio_latency.py build/release/ravelline-render"""

import statistics
import sys
import time

sys.path.insert(0, __import__("os").path.dirname(__import__("os").path.abspath(__file__)))
from studio_process import Studio  # noqa: E402
from studio_browser_test import new_driver  # noqa: E402
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402

# The built-in demo at 1920 x 1080: its placements scaled by 1.5.
DEMO_1080P = [
    "--set", "composition.width=1920", "--set", "composition.height=1080", "--set", "layer.font_size=255",
    "--set", 'layer.position={"keyframes": [[0.0, [960, 990]], [0.3, [960, 705]], [0.6, [960, 630]], '
             '[0.9, [960, 630]], [2.0, [960, 630]], [2.4, [960, 585]], [2.8, [960, 375]]]}',
    "--set", "layer.anchor_point=[0, -93]",
]

CHANGE = """
const [value, done] = [arguments[0], arguments[arguments.length - 1]];
const img = document.getElementById('frame');
const expected = studio.scene.revision + 1;
const input = document.querySelector('.control[data-target="THRESHOLD_Y"] input');
const start = performance.now();
input.value = String(value);
input.dispatchEvent(new Event('change'));
(function look() {
  if (Number(img.dataset.revision) >= expected) return done(Number(img.dataset.shownAt) - start);
  setTimeout(look, 1);
})();
"""

PLAY = """
const [seconds, done] = [arguments[0], arguments[arguments.length - 1]];
let shown = 0;
const img = document.getElementById('frame');
const seen = new MutationObserver(() => { shown += 1; });
seen.observe(img, {attributes: true, attributeFilter: ['data-shown-at']});
play(true);
setTimeout(() => { play(false); seen.disconnect(); done(shown / seconds); }, seconds * 1000);
"""


def main(tool):
    studio = Studio(tool, *DEMO_1080P)
    driver = new_driver()
    try:
        driver.set_script_timeout(120)
        driver.get(studio.url)
        WebDriverWait(driver, 120).until(lambda d: d.execute_script(
            "return document.getElementById('frame').dataset.revision === '1'"))
        driver.execute_script("setFrame(45)")
        WebDriverWait(driver, 120).until(lambda d: d.execute_script(
            "return document.getElementById('frame').dataset.frame === '45'"))
        latencies = [driver.execute_async_script(CHANGE, 40 + (i % 2)) for i in range(20)]
        print(f"change to frame on screen, half resolution of 1920x1080: median {statistics.median(latencies):.0f} ms "
              f"(min {min(latencies):.0f}, max {max(latencies):.0f}, 20 changes)")
        for downsample, name in [("2", "half"), ("4", "quarter")]:
            driver.execute_script(f"document.getElementById('downsample').value = '{downsample}';"
                                  "document.getElementById('downsample').dispatchEvent(new Event('change'));"
                                  "setFrame(1);")
            time.sleep(1)
            # A new value first: no frame of this revision is cached.
            driver.execute_async_script(CHANGE, 50 + int(downsample))
            driver.execute_script("setFrame(1)")
            rate = driver.execute_async_script(PLAY, 3)
            print(f"playback at {name} resolution, frames rendered as they play: {rate:.1f} fps (of 30)")
    finally:
        driver.quit()
        studio.stop()


if __name__ == "__main__":
    main(sys.argv[1])
