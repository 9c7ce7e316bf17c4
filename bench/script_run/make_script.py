#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes all_texts.script: a student who finishes all seven texts of the
catalogue without a wrong key, one key at a time at a steady pace, and then
the teacher's 1. Reads the texts from src/lesson/text_catalogue.cpp, so run it
again whenever the catalogue changes."""

import pathlib
import re
import sys

HERE = pathlib.Path(__file__).resolve().parent
CATALOGUE = HERE.parents[1] / "src" / "lesson" / "text_catalogue.cpp"
KEY_PAUSE = "run 200ms"
COLUMNS = 40


def tokens(source):
    pattern = re.compile(r'"((?:[^"\\]|\\.)*)"|(\d+)|([{},])|//[^\n]*|\s+|.', re.S)
    for match in pattern.finditer(source):
        literal, number, punct = match.groups()
        if literal is not None:
            yield ("text", bytes(literal, "latin-1").decode("unicode_escape"))
        elif number is not None:
            yield ("number", int(number))
        elif punct is not None:
            yield (punct, punct)


def catalogue():
    source = CATALOGUE.read_text(encoding="latin-1")
    body = source[source.index("{{") + 2:source.rindex("}}")]
    entries, fields, depth, current = [], [], 0, None
    for kind, value in tokens(body):
        if kind == "{":
            depth += 1
            fields, current = [], None
        elif kind == "}":
            depth -= 1
            if current is not None:
                fields.append(current)
            entries.append(fields)
            current = None
        elif kind == ",":
            if depth > 0 and current is not None:
                fields.append(current)
            current = None
        elif kind == "text":
            current = (current or "") + value
        elif kind == "number":
            current = value
    return entries


def corrections(correct, exercise):
    return [(i + 1, c) for i, (c, e) in enumerate(zip(correct, exercise)) if c != e]


def main():
    texts = catalogue()
    lines = [
        "# A student who finishes all seven texts without a wrong key, one key",
        "# at a time at a steady pace, then the teacher's 1. Written by",
        "# make_script.py from the text catalogue.",
        "clock 2024-09-02 08:30:00.00",
        "wait PRESS S TO START THE LESSON",
        "type S",
        "wait WRITE YOUR LOGIN NAME, PLEASE.",
    ]

    def press(*keys):
        for key in keys:
            lines.append(f"type {key}" if len(key) == 1 else f"key {key}")
            lines.append(KEY_PAUSE)

    press(*"BARDOX.03", "ENTER")
    lines.append("wait WRITE YOUR CLASS SECTION, PLEASE")
    press(*"OPA", "ENTER")
    lines.append("wait PRESS C TO CONTINUE")
    press("C")
    for slot, (title, correct, exercise, mistakes) in enumerate(texts, start=1):
        found = corrections(correct, exercise)
        assert len(found) == mistakes, title
        lines.append("wait PRESS THE NUMBER OF THE TEXT YOU CHOOSE.")
        press(str(slot % 10))
        lines.append("wait MISTAKES TO CORRECT :")
        row, column = 2, 1
        for position, character in found:
            to_row, to_column = 2 + (position - 1) // COLUMNS, 1 + (position - 1) % COLUMNS
            moves = ("Z" * (to_row - row) + "A" * (row - to_row) +
                     "P" * (to_column - column) + "O" * (column - to_column))
            press(*moves, "ENTER", character)
            row, column = to_row, to_column
        lines.append("wait PRESS G TO CONTINUE")
        press("G")
    lines.append("wait PRESS <ENTER> PLEASE.")
    press("ENTER")
    lines.append("wait YOUR CHOICE:")
    # The last ENTER ends the program: the run that follows it ends there.
    press("1")
    lines.append("key ENTER")
    lines.append("run 10s")
    lines.append("beeps")
    (HERE / "all_texts.script").write_text("\n".join(lines) + "\n", encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
