#!/usr/bin/env python3
"""Checks the app's layers: each folder of app/ is the library app_<folder>; an include in
app/X may name app/Y only when app_X links app_Y (directly or further down), and no two files
include each other (a header and its own source count as one file).
Usage: check_layering.py APP_DIR LAYERING_FILE"""
import os
import re
import sys

app_dir, layering_file = sys.argv[1], sys.argv[2]

links = {}
current = None
for line in open(layering_file):
    key, _, value = line.rstrip("\n").partition(" ")
    if key == "library":
        current = value
        links[current] = []
    elif key == "links":
        links[current] = [v for v in value.split(";") if v]
links["viewer"] = ["app_scenes"]


def library(rel):
    """The library of a path from app/: its top folder's, or the program's for main.cpp."""
    top = rel.split("/")[0]
    return "viewer" if top == rel else "app_" + top


def closure(name, seen=None):
    seen = set() if seen is None else seen
    for l in links.get(name, []):
        if l not in seen:
            seen.add(l)
            closure(l, seen)
    return seen


include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
faults = []
uses = {}  # unit (path without extension) -> units it includes
for root, _, files in os.walk(app_dir):
    for f in sorted(files):
        if not f.endswith((".h", ".cpp")):
            continue
        rel = os.path.relpath(os.path.join(root, f), app_dir)
        mine = library(rel)
        if mine not in links:
            faults.append(f"{rel}: app/{rel.split('/')[0]} is not a library (no app_{rel.split('/')[0]})")
            continue
        reach = closure(mine) | {mine}
        unit = os.path.splitext(rel)[0]
        for inc in include.findall(open(os.path.join(root, f), encoding="utf-8").read()):
            if not os.path.exists(os.path.join(app_dir, inc)):
                continue  # engine, native or system
            theirs = library(inc)
            if theirs not in reach:
                faults.append(f"{rel} ({mine}) includes {inc} ({theirs}), which {mine} does not link")
            other = os.path.splitext(inc)[0]
            if other != unit:
                uses.setdefault(unit, set()).add(other)

for unit in sorted(uses):
    for other in sorted(uses[unit]):
        if unit < other and unit in uses.get(other, set()):
            faults.append(f"{unit} and {other} include each other")

for fault in faults:
    print(fault)
print(f"layering: {len(faults)} fault(s)")
sys.exit(1 if faults else 0)
