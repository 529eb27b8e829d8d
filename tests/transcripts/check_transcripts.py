#!/usr/bin/env python3
"""Checks transcripts against docs/transcript.schema.json, and what a schema cannot say.

    check_transcripts.py SCHEMA FILE_OR_FOLDER...

Every line of every file given (and of every *.jsonl file in a folder given) must be one
JSON object, with no field twice, that the schema takes; within a file the times never go
back. Says what is wrong where, and exits 1 if anything is; 0 otherwise.
"""

import json
import pathlib
import re
import sys

import jsonschema

# How many faults are shown before the rest are only counted.
SHOWN_FAULTS = 20


def object_without_repeats(pairs):
    """A JSON object's fields, refusing a field given twice, which json.loads would take."""
    fields = {}
    for name, value in pairs:
        if name in fields:
            raise ValueError(f"the field {name!r} appears twice")
        fields[name] = value
    return fields


def refuse_constant(name):
    raise ValueError(f"{name} is no JSON number")


class LineChecker:
    """Checks lines against the schema. The tests' transcripts repeat the same events with
    other times (a status line in a hundred runs), and the validator takes a fifth of a
    millisecond a line: an event is validated whole once, and when it comes again with
    another time only that time is checked, by the pattern the schema gives times."""

    def __init__(self, schema):
        validator_class = jsonschema.validators.validator_for(schema)
        validator_class.check_schema(schema)
        self.validator = validator_class(schema)
        self.time_pattern = re.compile(schema["$defs"]["time"]["pattern"])
        self.known_valid = set()

    def faults(self, line):
        """The line's event (None when it is no JSON) and what is wrong with it."""
        try:
            event = json.loads(line, object_pairs_hook=object_without_repeats,
                               parse_constant=refuse_constant)
        except ValueError as error:
            return None, [f"not JSON: {error}"]
        if not isinstance(event, dict):
            return None, ["not a JSON object"]
        # The type is part of the key: True and 1 compare equal in Python.
        key = tuple(sorted((name, type(value).__name__, value)
                           for name, value in event.items() if name != "time"))
        time = event.get("time")
        if key in self.known_valid and isinstance(time, str) and self.time_pattern.match(time):
            return event, []
        errors = sorted(self.validator.iter_errors(event), key=lambda e: list(e.path))
        if not errors:
            self.known_valid.add(key)
        return event, [error.message for error in errors]


def file_faults(checker, path):
    """(line number, line, fault) for each fault of the transcript at `path`."""
    faults = []
    data = path.read_bytes()
    if data and not data.endswith(b"\n"):
        faults.append((0, "", "the last line is not ended"))
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as error:
        return faults + [(0, "", f"not UTF-8: {error}")]
    last_time = None
    for number, line in enumerate(text.splitlines(), start=1):
        event, messages = checker.faults(line)
        faults.extend((number, line, message) for message in messages)
        # The times have one width, so that their order is that of their texts.
        time = event.get("time") if event is not None else None
        if isinstance(time, str):
            if last_time is not None and time < last_time:
                faults.append((number, line, f"the time goes back from {last_time}"))
            last_time = time
    return faults


def transcripts(paths):
    for path in map(pathlib.Path, paths):
        if path.is_dir():
            yield from sorted(path.glob("*.jsonl"))
        elif path.exists():
            yield path


def main(arguments):
    if len(arguments) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    checker = LineChecker(json.loads(pathlib.Path(arguments[0]).read_text(encoding="utf-8")))
    checked = lines = faulty = 0
    for path in transcripts(arguments[1:]):
        checked += 1
        lines += path.read_bytes().count(b"\n")
        for number, line, message in file_faults(checker, path):
            faulty += 1
            if faulty <= SHOWN_FAULTS:
                print(f"{path.name}:{number}: {message}\n    {line}")
    if faulty > SHOWN_FAULTS:
        print(f"... and {faulty - SHOWN_FAULTS} more faults")
    print(f"{checked} transcripts, {lines} lines checked; {faulty} faults")
    return 1 if faulty else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
