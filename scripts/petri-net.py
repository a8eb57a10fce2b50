#!/usr/bin/env python3
"""Writes the binary net file and the names file of a Petri net story from a readable description.

    python3 scripts/petri-net.py story.txt story.net story.names

The description, one statement per line (blank lines and lines starting with "#" are skipped):

    place NAME [TOKENS]           a place, numbered in the order written, with its initial tokens
    DIALOG: INPUTS -> OUTPUTS     a transition, numbered in the order written; DIALOG is the key
                                  of its dialog (parts joined by "#"), INPUTS and OUTPUTS are place
                                  names separated by blanks (either side may be empty)

The net file is unsigned 32-bit little-endian words: the place count, the initial tokens, the
transition count, then per transition its outputs (count, places) before its inputs (count,
places). The names file has one line per transition: its dialog key.
"""
import struct
import sys


def parse(text):
    places, tokens, transitions = {}, [], []
    for number, raw in enumerate(text.splitlines(), start=1):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        if line.startswith("place "):
            parts = line.split()
            if len(parts) not in (2, 3) or parts[1] in places:
                sys.exit(f"line {number}: expected a new place name and an optional token count")
            places[parts[1]] = len(tokens)
            tokens.append(int(parts[2]) if len(parts) == 3 else 0)
            continue
        dialog, colon, arcs = line.partition(":")
        inputs, arrow, outputs = arcs.partition("->")
        if not colon or not arrow or not dialog.strip():
            sys.exit(f"line {number}: expected 'DIALOG: INPUTS -> OUTPUTS'")
        try:
            transitions.append((dialog.strip(),
                                [places[p] for p in inputs.split()],
                                [places[p] for p in outputs.split()]))
        except KeyError as unknown:
            sys.exit(f"line {number}: unknown place {unknown}")
    return tokens, transitions


def net_words(tokens, transitions):
    words = [len(tokens), *tokens, len(transitions)]
    for _, inputs, outputs in transitions:
        words += [len(outputs), *outputs, len(inputs), *inputs]
    return words


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__.strip().splitlines()[2].strip())
    source, net_path, names_path = sys.argv[1:]
    with open(source, encoding="utf-8") as f:
        tokens, transitions = parse(f.read())
    words = net_words(tokens, transitions)
    with open(net_path, "wb") as f:
        f.write(struct.pack(f"<{len(words)}I", *words))
    with open(names_path, "w", encoding="utf-8") as f:
        f.writelines(dialog + "\n" for dialog, _, _ in transitions)


if __name__ == "__main__":
    main()
