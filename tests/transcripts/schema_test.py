#!/usr/bin/env python3
"""The transcript's schema and the check of what it cannot say, over a table of lines: each
event as the program writes it passes, and each line that is wrong in one way fails."""

import json
import pathlib
import sys
import tempfile
import unittest

import jsonschema

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import check_transcripts  # noqa: E402

DOCS = pathlib.Path(__file__).parents[2] / "docs"
SCHEMA = DOCS / "transcript.schema.json"
T = '"time":"2026-12-18T22:01:02.345Z"'

WRITTEN = {
    "run": '{"event":"run",%s,"version":"1.0.0.1","build":"linux",'
           '"command_line":"\\"C:\\\\media\\\\tolvanConfigInstaller\\" --silent",'
           '"wine_prefix":"/home/anna/.wine","user":"anna","host":"ws-0101",'
           '"installer_folder":"C:\\\\media","pid":4242}' % T,
    "run on Windows, no prefix known": '{"event":"run",%s,"version":"1.0.0.1","build":"windows",'
                                       '"command_line":"a.exe","wine_prefix":"","user":"",'
                                       '"host":"","installer_folder":"","pid":1}' % T,
    "prompt": '{"event":"prompt",%s,"text":"Copying files now."}' % T,
    "status": '{"event":"status",%s,"text":"Copying:\\nE:\\\\rp"}' % T,
    "message": '{"event":"message",%s,"caption":"Warning","text":"Go on?",'
               '"style":73780,"answer":"none"}' % T,
    "installer dialog": '{"event":"dialog",%s,"name":"installer","answer":"yes"}' % T,
    "about box": '{"event":"dialog",%s,"name":"about","answer":"ok"}' % T,
    "a dialog of another template": '{"event":"dialog",%s,"name":"999","answer":"none"}' % T,
    "destination accepted": '{"event":"dialog",%s,"name":"destination","answer":"ok",'
                            '"label":"Recommended location","proposed":"C:\\\\kelvo",'
                            '"accepted":"D:\\\\Host"}' % T,
    "destination cancelled": '{"event":"dialog",%s,"name":"destination","answer":"cancel",'
                             '"label":"Recommended location","proposed":"C:\\\\kelvo"}' % T,
    "copy failed": '{"event":"copy-failed",%s,"source":"E:\\\\rp\\\\a","target":"",'
                   '"error":"a linked folder is not copied"}' % T,
    "would copy": '{"event":"would-copy",%s,"source":"E:\\\\rp\\\\a","target":"C:\\\\kelvo\\\\rp\\\\a",'
                  '"size":12,"action":"replace"}' % T,
    "would copy the same": '{"event":"would-copy",%s,"source":"E:\\\\rp\\\\b",'
                           '"target":"C:\\\\kelvo\\\\rp\\\\b","size":3,"action":"same"}' % T,
    "copied": '{"event":"copied",%s,"source":"E:\\\\rp\\\\a","target":"C:\\\\kelvo\\\\rp\\\\a",'
              '"size":12,"action":"new"}' % T,
    "summary": '{"event":"summary",%s,"folders_created":3,"files_new":5,"files_replaced":1,'
               '"files_same":2,"files_not_copied":0,"bytes_copied":1057,"seconds":0.012}' % T,
    "error": '{"event":"error",%s,"text":"cannot open its window on the X display :4242 '
             '(DISPLAY); use --silent or --answers FILE to install without one"}' % T,
    "exit": '{"event":"exit",%s,"code":-1}' % T,
}

SUMMARY = json.loads(WRITTEN["summary"])


def summary_with(**changes):
    fields = dict(SUMMARY)
    for name, value in changes.items():
        if value is None:
            del fields[name]
        else:
            fields[name] = value
    return json.dumps(fields)


WRONG = {
    "no time": '{"event":"exit","code":0}',
    "a time without milliseconds": '{"event":"exit","time":"2026-12-18T22:01:02Z","code":0}',
    "a time with an offset": '{"event":"exit","time":"2026-12-18T22:01:02.345+01:00","code":0}',
    "a time in month 13": '{"event":"exit","time":"2026-13-18T22:01:02.345Z","code":0}',
    "a time as a number": '{"event":"exit","time":1766095262345,"code":0}',
    "an error with an empty text": '{"event":"error",%s,"text":""}' % T,
    "an event nobody writes": '{"event":"progress",%s,"text":"half"}' % T,
    "an error without its text": '{"event":"error",%s}' % T,
    "a field of another event": '{"event":"status",%s,"text":"a","caption":"b"}' % T,
    "a summary field misnamed": summary_with(files_same=None, files_unchanged=2),
    "a summary field missing": summary_with(bytes_copied=None),
    "a negative count": summary_with(files_new=-1),
    "a count as text": summary_with(files_new="5"),
    "a fractional count": summary_with(bytes_copied=1.5),
    "seconds as text": summary_with(seconds="0.012"),
    "negative seconds": summary_with(seconds=-0.001),
    "a message answer nobody gives": '{"event":"message",%s,"caption":"W","text":"t",'
                                     '"style":0,"answer":"maybe"}' % T,
    "a style as text": '{"event":"message",%s,"caption":"W","text":"t","style":"48",'
                       '"answer":"ok"}' % T,
    "an accepted destination without its text": '{"event":"dialog",%s,"name":"destination",'
                                                '"answer":"ok","label":"l","proposed":"p"}' % T,
    "a cancelled destination with a text": '{"event":"dialog",%s,"name":"destination",'
                                           '"answer":"cancel","label":"l","proposed":"p",'
                                           '"accepted":"p"}' % T,
    "the installer dialog with a label": '{"event":"dialog",%s,"name":"installer",'
                                         '"answer":"yes","label":"l"}' % T,
    "a dialog named by no name nor number": '{"event":"dialog",%s,"name":"setup","answer":"ok"}' % T,
    "a copy failure without its reason": '{"event":"copy-failed",%s,"source":"a",'
                                         '"target":"b","error":""}' % T,
    "a would-copy action nobody takes": '{"event":"would-copy",%s,"source":"a","target":"b",'
                                        '"size":1,"action":"update"}' % T,
    "a would-copy without its size": '{"event":"would-copy",%s,"source":"a","target":"b",'
                                     '"action":"new"}' % T,
    "a copied action in the summary's words": '{"event":"copied",%s,"source":"a","target":"b",'
                                              '"size":1,"action":"replaced"}' % T,
    "a copied file without its target": '{"event":"copied",%s,"source":"a","target":"",'
                                        '"size":1,"action":"new"}' % T,
    "a run from a build nobody makes": '{"event":"run",%s,"version":"1","build":"mac",'
                                       '"command_line":"","wine_prefix":"","user":"","host":"",'
                                       '"installer_folder":"","pid":1}' % T,
    "a run without its process id": '{"event":"run",%s,"version":"1","build":"linux",'
                                    '"command_line":"","wine_prefix":"","user":"","host":"",'
                                    '"installer_folder":""}' % T,
    "a run with a negative process id": '{"event":"run",%s,"version":"1","build":"linux",'
                                        '"command_line":"","wine_prefix":"","user":"",'
                                        '"host":"","installer_folder":"","pid":-1}' % T,
    "an exit code with a fraction": '{"event":"exit",%s,"code":1.5}' % T,
    "a field twice": '{"event":"exit",%s,"code":0,"code":1}' % T,
    "no object": '["exit",0]',
    "not JSON": '{"event":"exit",%s,"code":0' % T,
    "NaN seconds": summary_with(seconds=None)[:-1] + ',"seconds":NaN}',
}


def checked(lines, checker=None):
    """The faults of a transcript file holding `lines`, found by `checker` or a new one."""
    checker = checker or check_transcripts.LineChecker(
        json.loads(SCHEMA.read_text(encoding="utf-8")))
    with tempfile.TemporaryDirectory() as folder:
        path = pathlib.Path(folder) / "transcript.jsonl"
        path.write_text("".join(line + "\n" for line in lines), encoding="utf-8")
        return check_transcripts.file_faults(checker, path)


class Schema(unittest.TestCase):
    def test_the_schema_is_a_schema(self):
        jsonschema.Draft202012Validator.check_schema(json.loads(SCHEMA.read_text(encoding="utf-8")))

    def test_every_event_as_written_passes(self):
        for what, line in WRITTEN.items():
            with self.subTest(what):
                self.assertEqual(checked([line]), [])

    def test_a_line_wrong_in_one_way_fails(self):
        for what, line in WRONG.items():
            with self.subTest(what):
                self.assertNotEqual(checked([WRITTEN["prompt"], line]), [], line)

    def test_an_event_seen_before_is_still_refused_with_a_wrong_time(self):
        checker = check_transcripts.LineChecker(json.loads(SCHEMA.read_text(encoding="utf-8")))
        self.assertEqual(checked([WRITTEN["exit"]], checker), [])
        for time in ["2026-12-18T22:01:02Z", "", "2026-12-18 22:01:02.345Z"]:
            with self.subTest(time):
                line = WRITTEN["exit"].replace("2026-12-18T22:01:02.345Z", time)
                self.assertNotEqual(checked([line], checker), [])
        self.assertNotEqual(checked([WRITTEN["exit"].replace('"2026-12-18T22:01:02.345Z"', "1")],
                                    checker), [])

    def test_times_that_go_back_fail_and_equal_times_pass(self):
        earlier = WRITTEN["prompt"]
        later = earlier.replace("22:01:02.345", "22:01:02.346")
        self.assertEqual(checked([earlier, earlier, later]), [])
        faults = checked([later, earlier])
        self.assertEqual([(number, "goes back" in fault) for number, _, fault in faults],
                         [(2, True)])

    def test_the_check_of_a_folder_fails_on_one_faulty_line_among_good_transcripts(self):
        with tempfile.TemporaryDirectory() as folder:
            good = pathlib.Path(folder) / "good.jsonl"
            good.write_text(WRITTEN["prompt"] + "\n" + WRITTEN["exit"] + "\n", encoding="utf-8")
            self.assertEqual(check_transcripts.main([str(SCHEMA), folder]), 0)
            bad = pathlib.Path(folder) / "bad.jsonl"
            bad.write_text(WRITTEN["prompt"] + "\n" + WRONG["a summary field misnamed"] + "\n",
                           encoding="utf-8")
            self.assertEqual(check_transcripts.main([str(SCHEMA), folder]), 1)


class Documentation(unittest.TestCase):
    """docs/TRANSCRIPT.md and the schema describe the same events and fields."""

    def setUp(self):
        self.text = (DOCS / "TRANSCRIPT.md").read_text(encoding="utf-8")
        self.schema = json.loads(SCHEMA.read_text(encoding="utf-8"))

    def test_every_event_and_field_of_the_schema_is_documented(self):
        for branch in self.schema["oneOf"]:
            for name in branch["properties"]:
                with self.subTest(name):
                    self.assertIn(f"`{name}`", self.text)
        for event in self.schema["properties"]["event"]["enum"]:
            with self.subTest(event):
                self.assertIn(f"| `{event}` |", self.text)

    def test_the_example_run_passes_the_check(self):
        example = self.text.split("```")[-2].strip().splitlines()
        self.assertGreater(len(example), 5)
        self.assertEqual(checked(example), [])


if __name__ == "__main__":
    unittest.main()
