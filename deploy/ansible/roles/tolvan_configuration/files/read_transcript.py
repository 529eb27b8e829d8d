"""Prints, one JSON object a line, what the role reads of a transcript: of its last run (a
transcript that retries appended to holds several), the head, the errors, the message
boxes, the entries not copied, the files whose content the run changed, and the summary.
Read line by line, so that a long transcript is never held whole.
    read_transcript.py TRANSCRIPT"""

import json
import sys

READ = {"run", "error", "message", "copy-failed", "copied", "summary"}


def main(path):
    kept = []
    with open(path, encoding="utf-8", errors="replace") as transcript:
        for line in transcript:
            try:
                event = json.loads(line)
            except ValueError:
                continue  # the last line of a run that was killed while writing it
            if not isinstance(event, dict):
                continue
            name = event.get("event")
            if name == "run":
                kept = []
            # A file that already held the same bytes was not changed by the run.
            if name in READ and not (name == "copied" and event.get("action") == "same"):
                kept.append(event)
    for event in kept:
        print(json.dumps(event))


if __name__ == "__main__":
    main(sys.argv[1])
