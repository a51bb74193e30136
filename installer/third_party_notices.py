#!/usr/bin/env python3
"""Writes THIRD-PARTY-NOTICES.txt for the Windows package from the link of
Ravelline.aex.

The linker's map file names every static archive and object file whose code
went into the module. Each of them must be listed in the component table
(installer/third-party-components.txt), as a component whose notice the
package carries or as a Windows import library ("system"), which holds no code
of its own. A file of the link that the table does not list is an error, so a
library added to the link cannot ship without its notice.

A component's licence texts come from where its code was built:
  - a library of the cross-build prefix (scripts/windows-deps): the licence
    files of its source tree kept in <prefix>/share/licenses/<component>/, its
    version and patches from the prefix's .ravelline-complete record;
  - a part of the toolchain (the mingw-w64 C runtime, winpthreads, libgcc,
    libstdc++): the copyright file of the Debian package that holds the linked
    file, and that package's version.

Usage:
  third_party_notices.py --map Ravelline.map --deps PREFIX --table TABLE
                         --notes DIR --version VERSION --output FILE
  third_party_notices.py ... --check FILE   (compares FILE with what would be
                                            written; exit 1 on a difference)
"""

import argparse
import os
import re
import subprocess
import sys

TOOLCHAIN_DOC = "/usr/share/doc"


class NoticeError(Exception):
    pass


def linked_files(map_path):
    """Absolute paths of the archives and objects that gave code to the link,
    in the order the map first names them. Relative paths are the build's own
    objects and libraries."""
    with open(map_path, encoding="utf-8", errors="replace") as f:
        lines = f.read().splitlines()
    files = []

    def add(path):
        if os.path.isabs(path) and path not in files:
            files.append(path)

    in_members = False
    for line in lines:
        if line.startswith("Archive member included"):
            in_members = True
            continue
        if in_members and (line.startswith("Discarded input sections") or line.startswith("Memory Configuration")):
            in_members = False
        if in_members:
            member = re.match(r"^(\S+\.a)\(", line)
            if member:
                add(os.path.normpath(member.group(1)))
            continue
        loaded = re.match(r"^LOAD (\S+\.o)$", line)
        if loaded:
            add(os.path.normpath(loaded.group(1)))
    if not files:
        raise NoticeError(f"{map_path}: names no archive or object file of the link")
    return files


def read_table(table_path):
    """File name -> component, from lines "name component"."""
    table = {}
    with open(table_path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            words = line.split()
            if len(words) != 2:
                raise NoticeError(f"{table_path}:{number}: expected a file name and a component")
            table[words[0]] = words[1]
    return table


def read_record(deps):
    record = {}
    path = os.path.join(deps, ".ravelline-complete")
    with open(path, encoding="utf-8") as f:
        for line in f:
            key, _, value = line.rstrip("\n").partition("=")
            record[key] = value
    return record


def debian_package(path):
    """The Debian package that holds `path` (as the linker named it or as its
    real path), and that package's version."""
    for candidate in dict.fromkeys([path, os.path.realpath(path)]):
        found = subprocess.run(["dpkg-query", "-S", candidate], capture_output=True, text=True)
        if found.returncode == 0:
            package = found.stdout.split(":", 1)[0].strip()
            version = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package], capture_output=True,
                                     text=True, check=True).stdout.strip()
            return package, version
    raise NoticeError(f"{path}: no Debian package holds this file of the link")


def read_text(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read().rstrip() + "\n"


class Component:
    def __init__(self, name):
        self.name = name
        self.files = []     # linked file names
        self.origin = []    # lines saying where the code came from
        self.texts = []     # (title, text)
        self.values = {}    # placeholders of the component's note


def gather(files, table, deps):
    """Components with their linked files, origins and licence texts, in table
    order of their first linked file."""
    components = {}
    deps = os.path.realpath(deps)
    unlisted = []
    for path in files:
        base = os.path.basename(path)
        name = table.get(base)
        if name is None:
            unlisted.append(path)
            continue
        if name == "system":
            continue
        component = components.setdefault(name, Component(name))
        if base not in component.files:
            component.files.append(base)
        real = os.path.realpath(path)
        if real.startswith(deps + os.sep):
            if not component.texts:
                add_prefix_component(component, deps)
        else:
            add_toolchain_file(component, path)
    if unlisted:
        raise NoticeError("linked into the module without a notice (add them to the component table): " +
                          ", ".join(unlisted))
    return list(components.values())


def add_prefix_component(component, deps):
    record = read_record(deps)
    version = record.get(component.name)
    if not version:
        raise NoticeError(f"{deps}/.ravelline-complete records no version of {component.name}")
    licence_dir = os.path.join(deps, "share", "licenses", component.name)
    names = sorted(os.listdir(licence_dir)) if os.path.isdir(licence_dir) else []
    if not names:
        raise NoticeError(f"{licence_dir}: no licence files (run scripts/windows-deps)")
    upstream = version.split(":", 1)[-1].rsplit("-", 1)[0].split("+", 1)[0]
    patches = record.get(component.name + "_patches", "").split()
    component.values = {"name": component.name, "upstream_version": upstream, "debian_version": version,
                        "source": record.get(component.name + "_source", ""),
                        "patches": ", ".join(patches) if patches else "none"}
    component.origin.append(f"Version: {upstream} (Debian {version})")
    component.origin.append("Built from: " + component.values["source"])
    component.origin.append("Patches applied: " + component.values["patches"])
    for name in names:
        component.texts.append((f"{component.name}: {name}", read_text(os.path.join(licence_dir, name))))


def add_toolchain_file(component, path):
    package, version = debian_package(path)
    origin = f"{os.path.basename(path)}: from Debian package {package} {version}"
    component.origin.append(origin)
    copyright_file = os.path.join(TOOLCHAIN_DOC, package, "copyright")
    if not os.path.isfile(copyright_file):
        raise NoticeError(f"{copyright_file}: missing; the notice of {component.name} cannot be written")
    text = read_text(copyright_file)
    # Packages of one source (gcc's and g++'s) carry the same statement: it
    # is given once, under the names of all of them.
    for i, (title, existing) in enumerate(component.texts):
        if existing == text:
            if f"{package} {version}" not in title:
                component.texts[i] = (title.replace(": copyright", f", {package} {version}: copyright"), text)
            return
    component.texts.append((f"Debian package {package} {version}: copyright", text))


def note_for(component, notes_dir):
    path = os.path.join(notes_dir, component.name + ".txt")
    if not os.path.isfile(path):
        raise NoticeError(f"{path}: no note for component {component.name}")
    text = read_text(path)
    for key, value in component.values.items():
        text = text.replace("@" + key + "@", value)
    left = re.search(r"@[a-z_]+@", text)
    if left:
        raise NoticeError(f"{path}: {left.group(0)} has no value")
    return text


def underline(text, char):
    return f"{text}\n{char * len(text)}\n"


def notices_text(components, notes_dir, version):
    parts = [underline(f"Third-party software in Ravelline {version} for Windows", "="), "\n"]
    parts.append("Ravelline.aex contains code of the components below, linked into it statically.\n"
                 "Each one's terms, and the licence texts it comes with, follow in full.\n\n")
    notes = {c.name: note_for(c, notes_dir) for c in components}
    for component in components:
        summary = notes[component.name].splitlines()[0]
        parts.append(f"  - {summary} ({', '.join(component.files)})\n")
    for component in components:
        parts.append("\n\n" + underline(notes[component.name].splitlines()[0], "-"))
        parts.append("\n".join(notes[component.name].splitlines()[1:]).strip() + "\n\n")
        parts.append("Linked from: " + ", ".join(component.files) + "\n")
        parts.extend(line + "\n" for line in component.origin)
        for title, text in component.texts:
            parts.append("\n" + underline(title, "~") + "\n" + text)
    return "".join(parts).replace("\r\n", "\n").replace("\n", "\r\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--map", required=True)
    parser.add_argument("--deps", required=True)
    parser.add_argument("--table", required=True)
    parser.add_argument("--notes", required=True)
    parser.add_argument("--version", required=True)
    target = parser.add_mutually_exclusive_group(required=True)
    target.add_argument("--output")
    target.add_argument("--check")
    args = parser.parse_args()
    try:
        components = gather(linked_files(args.map), read_table(args.table), args.deps)
        text = notices_text(components, args.notes, args.version)
    except (NoticeError, OSError, subprocess.CalledProcessError) as e:
        print(f"third_party_notices: {e}", file=sys.stderr)
        return 1
    if args.check:
        with open(args.check, encoding="utf-8", newline="") as f:
            if f.read() != text:
                print(f"third_party_notices: {args.check} differs from the notices of this link", file=sys.stderr)
                return 1
        print(f"{len(components)} components with notices: " + ", ".join(c.name for c in components))
        return 0
    tmp = args.output + ".tmp"
    with open(tmp, "w", encoding="utf-8", newline="") as f:
        f.write(text)
    os.replace(tmp, args.output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
