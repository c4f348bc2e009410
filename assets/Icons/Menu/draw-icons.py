#!/usr/bin/env python3
"""Draws the menu icons of this folder (64 x 64, white on the buttons' blue) with ImageMagick."""
import os
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
SPEAKER = ["-fill", "white", "-stroke", "none", "-draw", "polygon 12,26 22,26 34,15 34,49 22,38 12,38",
           "-fill", "none", "-stroke", "white"]
ICONS = {
    "menu": ["-draw", "line 16,20 48,20", "-draw", "line 16,32 48,32", "-draw", "line 16,44 48,44"],
    "close": ["-draw", "line 20,20 44,44", "-draw", "line 44,20 20,44"],
    "back": ["-draw", "polyline 38,16 22,32 38,48"],
    "forward": ["-draw", "polyline 26,16 42,32 26,48"],
    "soundOn": SPEAKER + ["-strokewidth", "4", "-draw", "arc 26,22 44,42 -60,60", "-draw", "arc 28,14 54,50 -60,60"],
    "soundOff": SPEAKER + ["-strokewidth", "4", "-draw", "line 40,25 52,39", "-draw", "line 52,25 40,39"],
    "gyro": ["-strokewidth", "4", "-draw", "roundrectangle 24,14 40,50 3,3", "-draw", "arc 8,8 56,56 150,210",
             "-draw", "arc 8,8 56,56 -30,30"],
    "floorplan": ["-strokewidth", "4", "-draw", "rectangle 14,14 50,50", "-draw", "line 32,14 32,34",
                  "-draw", "line 14,36 38,36"],
    "voice": ["-strokewidth", "4", "-draw", "roundrectangle 12,14 52,42 8,8", "-fill", "white", "-stroke", "none",
              "-draw", "polygon 20,40 30,40 18,52", "-draw", "circle 24,28 26,28", "-draw", "circle 32,28 34,28",
              "-draw", "circle 40,28 42,28"],
}
for name, shape in ICONS.items():
    subprocess.run(["convert", "-size", "64x64", "xc:none", "-fill", "#3375D9", "-draw", "roundrectangle 1,1 62,62 12,12",
                    "-fill", "none", "-stroke", "white", "-strokewidth", "5", "-draw", "stroke-linecap round", "-draw", "stroke-linejoin round"] + shape + [os.path.join(HERE, name + ".png")],
                   check=True)
