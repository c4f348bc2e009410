#!/usr/bin/env python3
"""Checks that every include in app/ stays within its library or reaches a library that
library links (directly or further down). Usage: check_layering.py APP_DIR LAYERING_FILE"""
import os
import re
import sys

app_dir, layering_file = sys.argv[1], sys.argv[2]

libs = {}
current = None
for line in open(layering_file):
    key, _, value = line.rstrip("\n").partition(" ")
    items = [v for v in value.split(";") if v]
    if key == "library":
        current = value
        libs[current] = {}
    else:
        libs[current][key] = items
libs["viewer"] = {"dirs": [], "files": ["main.cpp"], "exclude": [], "links": ["app_scenes"]}


def stem(path):
    return os.path.splitext(path)[0]


def under(path, folder):
    return path == folder or path.startswith(folder + "/")


def owner(rel):
    """The most specific library whose rules take `rel` (a path from app/)."""
    best, best_rank = None, -1
    for name, rules in libs.items():
        if any(under(rel, ex) or stem(rel) == stem(ex) for ex in rules["exclude"]):
            continue
        rank = -1
        if any(stem(rel) == stem(f) for f in rules["files"]):
            rank = 10000
        for d in rules["dirs"]:
            if under(rel, d):
                rank = max(rank, len(d))
        if rank > best_rank:
            best, best_rank = name, rank
    return best


def closure(name, seen=None):
    seen = set() if seen is None else seen
    for l in libs[name]["links"]:
        if l not in seen:
            seen.add(l)
            closure(l, seen)
    return seen


include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
faults = []
for root, _, files in os.walk(app_dir):
    for f in files:
        if not f.endswith((".h", ".cpp")):
            continue
        rel = os.path.relpath(os.path.join(root, f), app_dir)
        mine = owner(rel)
        if mine is None:
            faults.append(f"{rel}: no app library takes this file")
            continue
        reach = closure(mine) | {mine}
        for inc in include.findall(open(os.path.join(root, f), encoding="utf-8").read()):
            if not os.path.exists(os.path.join(app_dir, inc)):
                continue  # engine, native or system
            theirs = owner(inc)
            if theirs not in reach:
                faults.append(f"{rel} ({mine}) includes {inc} ({theirs}), which {mine} does not link")

for fault in faults:
    print(fault)
print(f"layering: {len(faults)} fault(s)")
sys.exit(1 if faults else 0)
