#!/usr/bin/env python3
"""Scrambles the about window's credits for about/Credits.cpp.

Usage: python3 about/tools/scramble_credits.py < credits.txt
Prints the C++ string literal to paste as kScrambledCredits. The two
alphabets are read from Credits.cpp, so the substitution stays the one that
RevealCredits undoes.
"""
import pathlib
import re
import sys

source = (pathlib.Path(__file__).resolve().parent.parent / "Credits.cpp").read_text()


def alphabet(name):
    match = re.search(name + r'\[\] =\s*"((?:[^"\\]|\\.)*)";', source)
    if not match:
        sys.exit(f"{name} not found in Credits.cpp")
    return match.group(1).encode().decode("unicode_escape")


plain = alphabet("kPlainAlphabet")
scrambled = alphabet("kScrambledAlphabet")
assert sorted(plain) == sorted(scrambled), "the alphabets must hold the same characters"
table = str.maketrans(plain, scrambled)

text = sys.stdin.read().rstrip("\n").translate(table)
for line in text.split("\n")[:-1]:
    print('    "' + line.replace("\\", "\\\\").replace('"', '\\"') + '\\n"')
print('    "' + text.split("\n")[-1].replace("\\", "\\\\").replace('"', '\\"') + '"')
