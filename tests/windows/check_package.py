#!/usr/bin/env python3
"""Checks the Windows package that CPack made:
  - the zip holds, in one folder, Ravelline.aex (the built module, byte for
    byte), INSTALL.txt, THIRD-PARTY-NOTICES.txt, guide.html and the pictures
    that guide.html shows, and nothing else;
  - its notices are those that third_party_notices.py makes from this link
    (so every library linked into the module has one);
  - the installer is a 32-bit x86 program, so that on 32-bit Windows it runs
    far enough to refuse with its message, and it holds the zip's files, byte
    for byte (7-Zip reads NSIS installers).

Usage: check_package.py --zip ZIP --setup EXE --module AEX --notices-tool TOOL
                        NOTICES-ARGUMENTS...
"""

import argparse
import html.parser
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile


class ImageSources(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.sources = []

    def handle_starttag(self, tag, attrs):
        if tag == "img":
            self.sources.extend(value for name, value in attrs if name == "src")


def pe_machine(path):
    with open(path, "rb") as f:
        data = f.read(4096)
    if data[:2] != b"MZ":
        return None
    offset = struct.unpack_from("<I", data, 0x3C)[0]
    if data[offset:offset + 4] != b"PE\0\0":
        return None
    return struct.unpack_from("<H", data, offset + 4)[0]


def installer_differences(setup, zipped):
    """What the installer's payload has other than the zip's files: its own
    plug-ins ($PLUGINSDIR) and the uninstaller it writes are not compared."""
    seven_zip = shutil.which("7z")
    if seven_zip is None:
        return ["7z is not installed (Debian: p7zip-full): the installer's files cannot be read"]
    with tempfile.TemporaryDirectory() as scratch:
        unpacked = subprocess.run([seven_zip, "x", "-y", "-o" + scratch, setup], capture_output=True, text=True)
        if unpacked.returncode != 0:
            return [f"7z cannot read {setup}: {unpacked.stdout.strip()[-300:]}"]
        payload = {}
        for root, _, files in os.walk(scratch):
            for name in files:
                path = os.path.join(root, name)
                relative = os.path.relpath(path, scratch).replace(os.sep, "/")
                if relative.startswith("$PLUGINSDIR/") or relative == "Uninstall Ravelline.exe":
                    continue
                with open(path, "rb") as f:
                    payload[relative] = f.read()
    differences = []
    if set(payload) != set(zipped):
        differences.append(f"the installer holds {sorted(payload)}, the zip {sorted(zipped)}")
    differences.extend(f"the installer's {name} differs from the zip's" for name in sorted(set(payload) & set(zipped))
                       if payload[name] != zipped[name])
    return differences


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zip", required=True)
    parser.add_argument("--setup", required=True)
    parser.add_argument("--module", required=True)
    parser.add_argument("--notices-tool", required=True)
    args, notices_args = parser.parse_known_args()
    failures = []

    top = os.path.basename(args.zip)[:-len(".zip")] + "/"
    zipped = {}
    with zipfile.ZipFile(args.zip) as archive:
        names = [n for n in archive.namelist() if not n.endswith("/")]
        outside = [n for n in names if not n.startswith(top)]
        if outside:
            failures.append(f"outside the folder {top}: {outside}")
        inside = {n[len(top):]: n for n in names if n.startswith(top)}
        with open(args.module, "rb") as f:
            if archive.read(inside.get("Ravelline.aex", top + "Ravelline.aex")) != f.read():
                failures.append("Ravelline.aex is not the built module")
        page = ImageSources()
        page.feed(archive.read(inside["guide.html"]).decode("utf-8"))
        pictures = set(page.sources)
        if not pictures:
            failures.append("guide.html shows no picture")
        expected = {"Ravelline.aex", "INSTALL.txt", "THIRD-PARTY-NOTICES.txt", "guide.html"} | pictures
        if set(inside) != expected:
            failures.append(f"the zip holds {sorted(inside)}, not {sorted(expected)}")
        zipped = {name: archive.read(full) for name, full in inside.items()}
        with tempfile.TemporaryDirectory() as scratch:
            notices = os.path.join(scratch, "THIRD-PARTY-NOTICES.txt")
            with open(notices, "wb") as f:
                f.write(archive.read(inside["THIRD-PARTY-NOTICES.txt"]))
            check = subprocess.run([sys.executable, args.notices_tool, *notices_args, "--check", notices],
                                   capture_output=True, text=True)
            if check.returncode != 0:
                failures.append("notices: " + check.stderr.strip())
            else:
                print(check.stdout.strip())

    machine = pe_machine(args.setup)
    if machine != 0x14C:
        failures.append(f"{args.setup} is not a 32-bit x86 program (machine {machine})")
    failures.extend(installer_differences(args.setup, zipped))

    for failure in failures:
        print(f"check_package: {failure}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
