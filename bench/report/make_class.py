#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes a school year of score files into a folder: ten classes of 30
students, each with its lessons on different days, 10 000 files in all. Each
file has the bytes the lesson writes (zones of 14 columns, CR LF line ends);
the files carry a number in their names, as in a teacher's archive.
Usage: make_class.py FOLDER [COUNT]"""

import pathlib
import random
import sys

CLASSES = 10
STUDENTS = 30
SLOTS = 10
TEXTS = 7
ZONE = 14
SYLLABLES = ["AN", "BO", "CA", "DE", "EL", "FI", "GU", "HA", "IN", "JO", "KA", "LI", "MO", "NU", "OR", "PE"]


def next_zone(line):
    return line + " " * (ZONE - len(line) % ZONE)


def number_text(n):
    return (" " if n >= 0 else "-") + str(abs(n))


def score_file(login, section, month, day, year, hour, minute, second, accuracies):
    name = section[-1] + login[:6] + ".QV7"
    score = sum(accuracies[:5])
    line1 = name
    for item in (f"{month:02}-{day:02}-{year}", f"{hour:02}:{minute:02}:{second:02}", login + section):
        line1 = next_zone(line1) + item
    line1 = next_zone(line1) + "OVERALL SCORES FOR " + login + ":" + " " + number_text(score)
    lines = [line1, next_zone("SCORE=") + number_text(score) + " "]
    for slot in range(1, SLOTS + 1):
        lines.append(number_text(slot) + ". PERCENT ACCURACY: " + number_text(accuracies[slot - 1]))
    return "".join(line + "\r\n" for line in lines).encode("latin-1")


def main():
    folder = pathlib.Path(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
    rng = random.Random(7)
    students = []
    for klass in range(CLASSES):
        section = "OP" + "ABCDEF"[klass % 6]
        for student in range(STUDENTS):
            g = klass * STUDENTS + student
            login = SYLLABLES[g // 16 % 16] + SYLLABLES[g % 16] + rng.choice(SYLLABLES) + f".{klass}"
            students.append((login, section, klass))
    for k in range(count):
        login, section, klass = students[k % len(students)]
        lesson = k // len(students)
        day_of_year = 4 + lesson * 5 + klass % 3
        month = (8 + day_of_year // 28) % 12 + 1
        year = 2023 if month >= 9 else 2024
        day = day_of_year % 28 + 1
        accuracies = [0] * SLOTS
        for slot in rng.sample(range(TEXTS), rng.randint(1, TEXTS)):
            accuracies[slot] = rng.choice([100, 100, 90, 83, 80, 75, 66, 50])
        content = score_file(login, section, month, day, year, 8 + klass % 6, rng.randrange(60),
                             rng.randrange(60), accuracies)
        (folder / f"{section[-1]}{login[:6]}_{k:05}.QV7").write_bytes(content)


if __name__ == "__main__":
    main()
