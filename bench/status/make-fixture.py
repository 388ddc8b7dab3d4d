#!/usr/bin/env python3
"""Writes a status-command fixture: a catalog of APPS apps with 6 releases each
(Danish and English notes, about 4 KB an app) and INSTALLED installed bundles
under HOME/Applications, each with a binary Info.plist. With --icons, also a
256-pixel PNG per app in the icon cache folder FOLDER/Ikoner, as an earlier run of
the window leaves them.

Usage: make-fixture.py FOLDER [APPS] [INSTALLED] [--icons]
Writes FOLDER/katalog.json and FOLDER/home/Applications/*.app.
"""
import json
import os
import plistlib
import struct
import sys
import zlib

arguments = [a for a in sys.argv[1:] if a != "--icons"]
with_icons = "--icons" in sys.argv[1:]
folder = arguments[0]
apps = int(arguments[1]) if len(arguments) > 1 else 5000
installed = int(arguments[2]) if len(arguments) > 2 else 500

NOTES_DA = ("Rettelser og forbedringer: hurtigere start, færre nedbrud ved import af store "
            "mapper og bedre tilgængelighed. ")
NOTES_EN = ("Fixes and improvements: faster start-up, fewer crashes when importing large "
            "folders and better accessibility. ")

def release(a, r):
    version = ["1.0", "1.1", "1.2", "2.0", "2.1-beta1", "2.1"][r]
    entry = {
        "version": version,
        "build": str(100 + r),
        "date": "2025-0%d-1%dT10:15:00Z" % (1 + r, r),
        "file": "downloads/app%d-%s.dmg" % (a, version),
        "size": 12345678 + a * 7 + r,
        "sha256": ("%064x" % (a * 6 + r + 1)),
        "architectures": ["arm64", "x86_64"],
        "notes": {"da": NOTES_DA + "Udgave %s af app %d." % (version, a),
                  "en": NOTES_EN + "Version %s of app %d." % (version, a)},
    }
    if r == 5 and a % 10 == 3:
        entry["minimumSystem"] = "999.0"  # some newest releases do not run here
    return entry

catalog = {
    "format": 1,
    "updated": "2025-06-01T10:15:00Z",
    "publisher": {"name": "Quorel Media", "website": "https://quorel.example/"},
    "apps": [
        {
            "id": "app%d" % a,
            "name": "Kestu App %d" % a,
            "bundleID": "dk.quorelmedia.app%d" % a,
            "tagline": {"da": "En kort tekst om app %d" % a, "en": "A short text about app %d" % a},
            "summary": {"da": "En længere tekst om hvad appen gør.", "en": "A longer text on what the app does."},
            "icon": "icons/app%d.png" % a,
            "releases": [release(a, r) for r in range(6)],
        }
        for a in range(apps)
    ],
}
os.makedirs(folder, exist_ok=True)
with open(os.path.join(folder, "katalog.json"), "w", encoding="utf-8") as out:
    json.dump(catalog, out, ensure_ascii=False, indent=2)

applications = os.path.join(folder, "home", "Applications")
step = max(1, apps // installed) if installed else 0
for i in range(installed):
    a = i * step
    bundle = os.path.join(applications, "Kestu App %d.app" % a, "Contents")
    os.makedirs(bundle, exist_ok=True)
    info = {"CFBundleIdentifier": "dk.quorelmedia.app%d" % a,
            "CFBundleShortVersionString": ["1.0", "1.2", "2.0", "2.1"][i % 4],
            "CFBundleVersion": str(100 + i % 6)}
    with open(os.path.join(bundle, "Info.plist"), "wb") as out:
        plistlib.dump(info, out, fmt=plistlib.FMT_BINARY)


def png(size, a):
    """A square PNG, a vertical gradient in a colour of its own per app."""
    base = ((a * 37) % 200, (a * 91) % 200, (a * 53) % 200)
    rows = b"".join(b"\x00" + bytes((base[0] + y // 8, base[1] + y // 5 % 50, base[2] + y // 4 % 55)) * size
                    for y in range(size))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))

if with_icons:
    cache = os.path.join(folder, "Ikoner")
    os.makedirs(cache, exist_ok=True)
    for a in range(apps):
        with open(os.path.join(cache, "app%d.png" % a), "wb") as out:
            out.write(png(256, a))
