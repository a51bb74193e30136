"""The studio's server, spoken to in raw HTTP: every refusal of its access
rules, and a valid request that still works after them; its frames, its
changes, and its end on a stop signal."""

import json
import os
import signal
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from studio_process import Studio, png_size, tool_path  # noqa: E402

TOOL = tool_path()


class StudioServerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.studio = Studio(TOOL)

    @classmethod
    def tearDownClass(cls):
        code, out, _ = cls.studio.stop(signal.SIGINT)
        cls.stop_code, cls.stop_out = code, out

    def assert_still_serving(self):
        status, _, body = self.studio.request("GET", "/api/scene")
        self.assertEqual(status, 200)
        self.assertEqual(json.loads(body)["name"], "demo")

    def test_first_load_moves_the_token_into_a_strict_http_only_cookie(self):
        status, headers, _ = self.studio.request("GET", f"/?token={self.studio.token}", cookie=False)
        self.assertEqual(status, 303)
        self.assertEqual(headers["location"], ["/"])
        cookie = headers["set-cookie"][0]
        self.assertTrue(cookie.startswith(self.studio.cookie + ";"), cookie)
        self.assertIn("HttpOnly", cookie)
        self.assertIn("SameSite=Strict", cookie)
        status, headers, body = self.studio.request("GET", "/")
        self.assertEqual(status, 200)
        self.assertIn(b"Ravelline Studio", body)

    def test_requests_without_the_right_token_are_refused(self):
        wrong = "0" * 64
        cases = [
            ("no token", "/api/scene", False, {}, 401),
            ("a wrong token in the address", f"/?token={wrong}", False, {}, 403),
            ("a wrong cookie", "/api/scene", False, {"Cookie": f"ravelline_studio_{self.studio.port}={wrong}"}, 403),
            ("another studio's cookie", "/api/scene", False, {"Cookie": f"ravelline_studio_1={self.studio.token}"}, 401),
            ("a short token", "/api/scene", False, {"Cookie": f"ravelline_studio_{self.studio.port}=dd"}, 403),
            ("the right cookie, a wrong address token", f"/api/scene?token={wrong}", True, {}, 403),
        ]
        for name, path, cookie, headers, expected in cases:
            with self.subTest(name):
                status, _, body = self.studio.request("GET", path, headers=headers, cookie=cookie)
                self.assertEqual(status, expected)
                self.assertNotIn(b"description", body)
        self.assert_still_serving()

    def test_a_host_that_is_not_the_listening_address_is_refused(self):
        port = self.studio.port
        for host in [f"evil.example:{port}", f"localhost:{port}", "127.0.0.1", f"127.0.0.1:{port + 1}",
                     f"127.0.0.1:{port}.evil.example", ""]:
            with self.subTest(host=host):
                status, _, _ = self.studio.request("GET", "/api/scene", host=host)
                self.assertEqual(status, 421)
        self.assert_still_serving()

    def test_a_foreign_origin_is_refused(self):
        port = self.studio.port
        for origin in ["http://evil.example", "null", f"http://localhost:{port}", f"https://127.0.0.1:{port}",
                       f"http://127.0.0.1:{port + 1}"]:
            with self.subTest(origin=origin):
                status, _, _ = self.studio.request("POST", "/api/change", headers={"Origin": origin},
                                                   body=b'{"target": "DELAY_FRAMES", "value": "3"}')
                self.assertEqual(status, 403)
        status, _, _ = self.studio.request("GET", "/api/scene", headers={"Origin": f"http://127.0.0.1:{port}"})
        self.assertEqual(status, 200)
        self.assertEqual(json.loads(self.studio.request("GET", "/api/scene")[2])["revision"], 1,
                         "a refused change changed the scene")

    def test_no_path_from_a_request_is_served(self):
        for path in ["/../../../../etc/passwd", "/%2e%2e/%2e%2e/%2e%2e/etc/passwd", "/..%2f..%2f..%2fetc%2fpasswd",
                     "/studio.js/../../../../etc/passwd", "/%252e%252e/etc/passwd", "//etc/passwd",
                     "/api/../../etc/passwd", "/index.html", "/page/studio.js", "/studio.js%00.png",
                     "/api/frame/../../../etc/passwd"]:
            with self.subTest(path=path):
                status, _, body = self.studio.request("GET", path)
                self.assertGreaterEqual(status, 400)
                self.assertLess(status, 500)
                self.assertNotIn(b"root:", body)
        self.assert_still_serving()

    def test_an_oversized_body_is_refused(self):
        status, _, _ = self.studio.request("POST", "/api/change", body=b"x" * (300 * 1024))
        self.assertEqual(status, 413)
        # A length claimed and never sent is refused before it is read.
        answer = self.studio.raw(
            f"POST /api/change HTTP/1.1\r\nHost: {self.studio.authority}\r\nCookie: {self.studio.cookie}\r\n"
            "Content-Length: 999999999\r\n\r\n".encode())
        self.assertTrue(answer.startswith(b"HTTP/1.1 413"), answer[:40])
        self.assert_still_serving()

    def test_malformed_requests_get_a_4xx_and_the_server_goes_on(self):
        cases = [
            b"GARBAGE\r\n\r\n",
            b"GET\r\n\r\n",
            b"GET /api/scene\r\n\r\n",
            b"GET /api/scene HTTP/1.1 extra words\r\n\r\n",
            b"\x00\x01\x02\xff\xfe\r\n\r\n",
            b"GET /" + b"a" * 20000 + b" HTTP/1.1\r\n\r\n",
            b"GET /api/scene HTTP/1.1\r\nHost " + self.studio.authority.encode() + b"\r\n\r\n",
            b"POST /api/change HTTP/1.1\r\nHost: " + self.studio.authority.encode() +
            b"\r\nContent-Length: -5\r\n\r\n",
        ]
        for request in cases:
            with self.subTest(request=request[:40]):
                answer = self.studio.raw(request)
                self.assertTrue(answer.startswith(b"HTTP/1.1 4"), answer[:40])
                self.assertIsNone(self.studio.process.poll(), "the server stopped")
        self.assert_still_serving()

    def test_frames_are_pngs_at_the_downsample_asked(self):
        for downsample, size in [(1, (1280, 720)), (2, (640, 360)), (4, (320, 180))]:
            with self.subTest(downsample=downsample):
                status, headers, body = self.studio.request("GET", f"/api/frame?frame=45&downsample={downsample}")
                self.assertEqual(status, 200)
                self.assertEqual(headers["content-type"], ["image/png"])
                self.assertEqual(png_size(body), size)
        for query in ["frame=0&downsample=1", "frame=91&downsample=1", "frame=1&downsample=3", "frame=x&downsample=1",
                      "downsample=1", "frame=1"]:
            with self.subTest(query=query):
                self.assertEqual(self.studio.request("GET", "/api/frame?" + query)[0], 400)

    def test_the_effects_own_output_and_a_missing_layer(self):
        comp = self.studio.request("GET", "/api/frame?frame=45&downsample=4")[2]
        status, _, effect = self.studio.request("GET", "/api/frame?frame=45&downsample=4&layer=%40effect")
        self.assertEqual(status, 200)
        self.assertEqual(effect[25], 6, "the effect's output has alpha: an RGBA PNG")
        self.assertNotEqual(effect, comp)
        status, _, body = self.studio.request("GET", "/api/frame?frame=45&downsample=4&layer=Nope")
        self.assertEqual(status, 422)
        self.assertIn("--output layer:", json.loads(body)["message"])

    def test_playback_renders_ahead_into_the_cache(self):
        scene = lambda: json.loads(self.studio.request("GET", "/api/scene")[2])  # noqa: E731
        # Counted before the request: an optimised build renders the first
        # frames ahead before the answer is read.
        before = scene()["cached_frames"]
        self.studio.request("GET", "/api/frame?frame=60&downsample=4&ahead=1")
        deadline = time.monotonic() + 300
        while scene()["cached_frames"] < before + 8 and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertGreaterEqual(scene()["cached_frames"], before + 8)
        # The frames ahead are those the page asks for next: the same bytes.
        ahead = self.studio.request("GET", "/api/frame?frame=61&downsample=4")[2]
        self.assertEqual(ahead, self.studio.request("GET", "/api/frame?frame=61&downsample=4")[2])

    def test_frames_differ_along_the_timeline_and_come_back_the_same(self):
        first = self.studio.request("GET", "/api/frame?frame=5&downsample=4")[2]
        later = self.studio.request("GET", "/api/frame?frame=40&downsample=4")[2]
        again = self.studio.request("GET", "/api/frame?frame=5&downsample=4")[2]
        self.assertNotEqual(first, later)
        self.assertEqual(first, again)


class StudioChangeTest(unittest.TestCase):
    """Changes build a new revision; a refused one keeps the last good state."""

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.scene = os.path.join(self.dir.name, "title.json")
        with open(self.scene, "w") as f:
            json.dump({
                "composition": {"width": 320, "height": 180, "frame_rate": 10, "duration": 2},
                "layer": {"text": "Ab", "font": "DejaVu Sans", "font_size": 60, "fill_color": "#f4c95d"},
                "effect": {"DELAY_FRAMES": 1, "OPACITY": {"keyframes": [[0.0, 0], [1.0, 100]]},
                           "FILL_COLOR": "#00ff00", "IS_INIT": True}}, f)
        self.studio = Studio(TOOL, self.scene, cwd=self.dir.name)

    def tearDown(self):
        self.studio.stop()
        self.dir.cleanup()

    def change(self, target, value, time=0.0):
        body = json.dumps({"target": target, "value": value, "time": time}).encode()
        status, _, answer = self.studio.request("POST", "/api/change", body=body,
                                                headers={"Content-Type": "application/json"})
        return status, json.loads(answer)

    def test_a_bad_value_is_refused_with_the_command_lines_line(self):
        status, answer = self.change("DELAY_FRAMES", "-5000")
        self.assertEqual(status, 422)
        self.assertTrue(answer["message"].startswith("ravelline-render: --set DELAY_FRAMES=-5000: effect.DELAY_FRAMES"),
                        answer["message"])
        for body in [b"{", b"[]", b'{"target": 1, "value": "2"}', b'{"value": "2"}']:
            with self.subTest(body=body):
                self.assertEqual(self.studio.request("POST", "/api/change", body=body)[0], 400)
        scene = json.loads(self.studio.request("GET", "/api/scene")[2])
        self.assertEqual(scene["revision"], 1)
        self.assertEqual(scene["changes"], [])

    def test_a_good_value_makes_a_new_revision_and_frame(self):
        before = self.studio.request("GET", "/api/frame?frame=15&downsample=1")[2]
        status, scene = self.change("layer.text", "Xy")
        self.assertEqual(status, 200, scene)
        self.assertEqual(scene["revision"], 2)
        self.assertEqual(scene["changes"], [["layer.text", "Xy"]])
        self.assertEqual(scene["document"]["layer"]["text"], "Xy")
        after = self.studio.request("GET", "/api/frame?frame=15&downsample=1")[2]
        self.assertNotEqual(before, after)

    def test_a_keyframed_value_keeps_its_keys(self):
        cases = [
            # time, value, keys after
            (1.0, "50", [[0.0, 0], [1.0, 50]]),    # at a key: that key changes
            (1.04, "60", [[0.0, 0], [1.0, 60]]),   # within half a frame of it
            (0.5, "20", [[0.0, 0], [0.5, 20], [1.0, 60]]),  # between keys: a key is added
        ]
        for time, value, keys in cases:
            with self.subTest(time=time):
                status, scene = self.change("OPACITY", value, time)
                self.assertEqual(status, 200, scene)
                self.assertEqual(scene["document"]["effect"]["OPACITY"]["keyframes"], keys)


    def ui_of(self, scene):
        names = {p["index"]: p["identifier"] for p in scene["description"]["parameters"]}
        return {names[p["index"]]: p for p in scene["instances"][0]["ui"]}

    def test_the_modules_ui_rules_follow_its_values(self):
        scene = json.loads(self.studio.request("GET", "/api/scene")[2])
        ui = self.ui_of(scene)
        self.assertTrue(ui["IS_INIT"]["hidden"])
        self.assertFalse(ui["FILL_COLOR"]["disabled"])
        status, scene = self.change("AUTO_DETECT_FILL", "true")
        self.assertEqual(status, 200, scene)
        ui = self.ui_of(scene)
        self.assertTrue(ui["FILL_COLOR"]["disabled"])
        self.assertTrue(ui["DETECT_FILL_COLOR"]["disabled"])

    def test_the_detection_button_writes_the_layers_colour_as_a_change(self):
        status, _, body = self.studio.request("POST", "/api/press", body=b'{"target": "DETECT_FILL_COLOR"}')
        scene = json.loads(body)
        self.assertEqual(status, 200, scene)
        # The colour the command line's press saves.
        import subprocess
        saved = os.path.join(self.dir.name, "pressed.json")
        run = subprocess.run([TOOL, self.scene, "--press-button", "DETECT_FILL_COLOR", "--save-project", saved,
                              "--frames", "1", "--video", "none", "-o", os.path.join(self.dir.name, "out"), "-q"],
                             capture_output=True, text=True, timeout=300)
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(saved) as f:
            detected = json.load(f)["effect"]["FILL_COLOR"]
        self.assertNotEqual(detected, "#00ff00")
        self.assertEqual(scene["changes"], [["FILL_COLOR", json.dumps(detected)]])
        # The detected colour stays through the next change.
        status, scene = self.change("DELAY_FRAMES", "2")
        self.assertEqual(scene["document"]["effect"]["FILL_COLOR"], detected)
        status, _, body = self.studio.request("POST", "/api/press", body=b'{"target": "NO_SUCH_BUTTON"}')
        self.assertEqual(status, 422)
        self.assertTrue(json.loads(body)["message"].startswith("ravelline-render: "))


    def render_status(self, until_ended=True):
        deadline = time.monotonic() + 300
        while True:
            status = json.loads(self.studio.request("GET", "/api/render")[2])
            if not until_ended or not status["running"] or time.monotonic() > deadline:
                return status
            time.sleep(0.1)

    def test_the_render_button_renders_the_pages_scene_as_the_command_line_does(self):
        self.assertEqual(self.change("layer.text", "Xy")[0], 200)
        status, _, body = self.studio.request("POST", "/api/render")
        self.assertEqual(status, 200, body)
        self.assertTrue(json.loads(body)["running"])
        status = self.render_status()
        self.assertEqual(status["exit_code"], 0, status)
        self.assertFalse(status["cancelled"])
        self.assertIn("wrote 20 frames: out/title/frame_00001.png ... out/title/frame_00020.png", status["wrote"])
        self.assertTrue(status["progress"].startswith("frame 20 of 20"), status["progress"])
        # The page's frame is the render's, byte for byte.
        with open(os.path.join(self.dir.name, "out", "title", "frame_00015.png"), "rb") as f:
            written = f.read()
        self.assertEqual(self.studio.request("GET", "/api/frame?frame=15&downsample=1")[2], written)

    def test_a_render_can_be_cancelled_and_says_what_it_kept(self):
        self.assertEqual(self.change("composition.duration", "120")[0], 200)
        self.assertEqual(self.studio.request("POST", "/api/render")[0], 200)
        self.assertEqual(self.studio.request("POST", "/api/render")[0], 409, "a second render started")
        while not self.render_status(until_ended=False)["progress"]:
            time.sleep(0.05)
        status, _, body = self.studio.request("POST", "/api/render/cancel")
        self.assertEqual(status, 200)
        status = self.render_status()
        self.assertTrue(status["cancelled"])
        self.assertEqual(status["exit_code"], 143, status)
        self.assertTrue(any("stopped by SIGTERM" in line for line in status["lines"]), status["lines"])
        # Unfinished files are gone: every PNG left is whole.
        frames = os.listdir(os.path.join(self.dir.name, "out", "title"))
        self.assertTrue(all(name.startswith("frame_") and name.endswith(".png") for name in frames), frames)


class StudioRowsTest(unittest.TestCase):
    """--data: any row previewed with its cells applied as the batch applies them; bad cells named."""

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.scene = os.path.join(self.dir.name, "title.json")
        with open(self.scene, "w") as f:
            json.dump({"composition": {"width": 320, "height": 180, "frame_rate": 10, "duration": 1},
                       "layer": {"text": "Template", "font": "DejaVu Sans", "font_size": 40}}, f)
        self.rows = os.path.join(self.dir.name, "rows.csv")
        with open(self.rows, "w") as f:
            f.write("layer.text,layer.font_size,DELAY_FRAMES\nAlpha,50,1\nBeta,big,1\nGamma,30,-99\n")
        self.studio = Studio(TOOL, self.scene, "--data", self.rows, cwd=self.dir.name)

    def tearDown(self):
        self.studio.stop()
        self.dir.cleanup()

    def pick(self, row):
        status, _, body = self.studio.request("POST", "/api/row", body=json.dumps({"row": row}).encode())
        return status, json.loads(body)

    def test_rows_are_listed_with_their_bad_cells_named(self):
        table = json.loads(self.studio.request("GET", "/api/rows")[2])
        self.assertEqual(table["columns"], ["layer.text", "layer.font_size", "DELAY_FRAMES"])
        self.assertEqual([row["cells"][0] for row in table["rows"]], ["Alpha", "Beta", "Gamma"])
        self.assertIsNone(table["rows"][0]["problem"])
        self.assertTrue(table["rows"][1]["problem"].startswith("ravelline-render: "))
        self.assertIn("rows.csv: row 2 (line 3), column layer.font_size: ", table["rows"][1]["problem"])

    def test_a_row_previews_as_the_batch_renders_it_and_a_bad_one_is_refused(self):
        template = self.studio.request("GET", "/api/frame?frame=5&downsample=1")[2]
        status, scene = self.pick(1)
        self.assertEqual(status, 200, scene)
        self.assertEqual((scene["row"], scene["document"]["layer"]["text"]), (1, "Alpha"))
        alpha = self.studio.request("GET", "/api/frame?frame=5&downsample=1")[2]
        self.assertNotEqual(alpha, template)
        # The batch names the same bad cells in the same words.
        import subprocess
        run = subprocess.run([TOOL, self.scene, "--data", self.rows, "-o", "out/{layer.text}", "--video", "none",
                              "--frames", "5", "-q"], capture_output=True, text=True, timeout=300, cwd=self.dir.name)
        self.assertEqual(run.returncode, 2, run.stderr)  # the bad rows stop the batch before it renders
        for row, bad_column in [(2, "layer.font_size"), (3, "DELAY_FRAMES")]:
            with self.subTest(row=row):
                status, answer = self.pick(row)
                self.assertEqual(status, 422)
                self.assertIn(f"rows.csv: row {row} (line {row + 1}), column {bad_column}: ", answer["message"])
                self.assertIn(answer["message"].removeprefix("ravelline-render: "), run.stderr)
        scene = json.loads(self.studio.request("GET", "/api/scene")[2])
        self.assertEqual(scene["row"], 1, "a refused row replaced the last good one")
        self.assertEqual(self.studio.request("GET", "/api/frame?frame=5&downsample=1")[2], alpha)
        status, scene = self.pick(0)
        self.assertEqual((status, scene["row"], scene["document"]["layer"]["text"]), (200, 0, "Template"))


class StudioMessagesTest(unittest.TestCase):
    def test_the_scenes_warnings_are_the_command_lines_lines(self):
        import subprocess
        with tempfile.TemporaryDirectory() as folder:
            scene = os.path.join(folder, "title.json")
            with open(scene, "w") as f:
                json.dump({"composition": {"width": 320, "height": 180, "frame_rate": 10, "duration": 1},
                           "layer": {"text": "Hi \U0001F9A9", "font": "DejaVu Sans", "font_size": 40}}, f)
            studio = Studio(TOOL, scene, cwd=folder)
            try:
                messages = json.loads(studio.request("GET", "/api/scene")[2])["messages"]
            finally:
                studio.stop()
            run = subprocess.run([TOOL, scene, "--frames", "1", "--video", "none", "-o", os.path.join(folder, "out")],
                                 capture_output=True, text=True, timeout=300, cwd=folder)
            self.assertEqual(run.returncode, 0, run.stderr)
            self.assertTrue(any("U+1F9A9" in line for line in messages), messages)
            for line in messages:
                self.assertIn(line + "\n", run.stderr)


class StudioLayersTest(unittest.TestCase):
    """A scene of layers: each layer's first instance, edited as NAME.ID."""

    def test_each_layers_instance_is_listed_and_changed_by_its_name(self):
        source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples", "lower_third.json")
        studio = Studio(TOOL, os.path.abspath(source))
        try:
            scene = json.loads(studio.request("GET", "/api/scene")[2])
            self.assertEqual([(i["layer"], i["prefix"]) for i in scene["instances"]],
                             [("title", "title."), ("subtitle", "subtitle.")])
            status, _, body = studio.request("POST", "/api/change",
                                             body=b'{"target": "subtitle.DELAY_FRAMES", "value": "5"}')
            scene = json.loads(body)
            self.assertEqual(status, 200, scene)
            self.assertEqual(scene["instances"][1]["values"]["DELAY_FRAMES"], 5)
            self.assertNotEqual(scene["instances"][0]["values"].get("DELAY_FRAMES"), 5)
            status, _, body = studio.request("POST", "/api/change", body=b'{"target": "DELAY_FRAMES", "value": "5"}')
            self.assertEqual(status, 422)
            self.assertIn("a scene of layers names the layer", json.loads(body)["message"])
        finally:
            studio.stop()


class StudioCommandTest(unittest.TestCase):
    def test_a_stop_signal_ends_with_0_and_one_line(self):
        for sig, name in [(signal.SIGTERM, "SIGTERM"), (signal.SIGINT, "SIGINT")]:
            with self.subTest(signal=name):
                studio = Studio(TOOL)
                code, out, err = studio.stop(sig)
                self.assertEqual(code, 0, err)
                self.assertEqual(out, f"studio: stopped by {name}\n")

    def test_a_second_signal_while_stopping_changes_nothing(self):
        studio = Studio(TOOL)
        studio.process.send_signal(signal.SIGINT)
        studio.process.send_signal(signal.SIGINT)
        code, out, err = studio.stop()
        self.assertEqual(code, 0, err)
        self.assertEqual(out, "studio: stopped by SIGINT\n")

    def test_it_listens_on_loopback_alone_unless_told_and_warns_then(self):
        import socket
        studio = Studio(TOOL)
        try:
            self.assertEqual(studio.address, "127.0.0.1")
            with self.assertRaises(OSError):
                socket.create_connection(("127.0.0.2", studio.port), timeout=10).close()
        finally:
            studio.stop()
        other = Studio(TOOL, "--host", "127.0.0.2")
        try:
            self.assertEqual(other.address, "127.0.0.2")
            self.assertEqual(other.request("GET", "/api/scene")[0], 200)
            self.assertEqual(other.request("GET", "/api/scene", host=f"127.0.0.1:{other.port}")[0], 421)
        finally:
            code, _, err = other.stop()
        self.assertEqual(code, 0)
        self.assertIn("ravelline-render: warning: --host 127.0.0.2: the studio is open to every machine", err)

    def test_the_demo_is_saved_only_under_a_plain_file_name(self):
        with tempfile.TemporaryDirectory() as folder:
            studio = Studio(TOOL, cwd=folder)
            try:
                for name in ["", "../escape.json", "sub/title.json", "/tmp/title.json", "title.txt", ".hidden.json"]:
                    with self.subTest(name=name):
                        status, _, body = studio.request("POST", "/api/save", body=json.dumps({"name": name}).encode())
                        self.assertEqual(status, 409)
                        self.assertIn("the built-in demo is read-only", json.loads(body)["message"])
                self.assertEqual(os.listdir(folder), [])
                status, _, body = studio.request("POST", "/api/save", body=b'{"name": "copy.json"}')
                self.assertEqual((status, json.loads(body)["message"]), (200, "wrote copy.json"))
                with open(os.path.join(folder, "copy.json")) as f:
                    self.assertEqual(json.load(f)["layer"]["text"], "Ravelline")
                # A second save would overwrite a file the studio never read: refused.
                status, _, _ = studio.request("POST", "/api/save", body=b'{"name": "copy.json"}')
                self.assertEqual(status, 409)
            finally:
                studio.stop()

    def test_a_studio_that_cannot_start_ends_with_2_and_one_line(self):
        import subprocess
        first = Studio(TOOL)
        try:
            with tempfile.TemporaryDirectory() as folder:
                bad = os.path.join(folder, "bad.json")
                with open(bad, "w") as f:
                    f.write('{"layer": {"font_size": "big"}}')
                cases = [
                    (["--port", str(first.port)], f"ravelline-render: --studio: cannot listen on 127.0.0.1:{first.port}"),
                    ([bad], f"ravelline-render: {bad}: layer.font_size: "),
                    (["--port", "70000"], "ravelline-render: --port 70000: expected a port from 1 to 65535"),
                ]
                for args, line in cases:
                    with self.subTest(args=args):
                        run = subprocess.run([TOOL, "--studio", *args], capture_output=True, text=True, timeout=120)
                        self.assertEqual(run.returncode, 2, run.stderr)
                        self.assertEqual(run.stdout, "")
                        self.assertEqual(run.stderr.count("\n"), 1, run.stderr)
                        self.assertTrue(run.stderr.startswith(line), run.stderr)
        finally:
            first.stop()

    def test_the_studio_options_need_studio(self):
        import subprocess
        run = subprocess.run([TOOL, "--port", "8080"], capture_output=True, text=True, timeout=60)
        self.assertEqual(run.returncode, 2)
        self.assertIn("--port is for --studio", run.stderr)


if __name__ == "__main__":
    if len(sys.argv) > 1:
        os.environ["RAVELLINE_RENDER_TOOL"] = sys.argv.pop(1)
        TOOL = tool_path()
    unittest.main(verbosity=2)
