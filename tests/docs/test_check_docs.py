#!/usr/bin/env python3
"""The documents' checker catches what it is for: each fault of a small broken fixture is reported
at its line, a clean fixture that uses every form the documents use passes, a program whose --help
fails is named. Runs against the built programs: test_check_docs.py RUN_DIR SCRIPTS_DIR."""
import os
import stat
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import check_docs  # noqa: E402

RUN_DIR = SCRIPTS_DIR = None


def check(fixture, run_dir=None):
    root = os.path.join(HERE, "fixtures", fixture)
    checker = check_docs.Checker(root, run_dir or RUN_DIR, SCRIPTS_DIR)
    return checker.check(check_docs.default_documents(root))


class GitHubSlugs(unittest.TestCase):
    def test_headings_become_the_anchors_github_makes(self):
        cases = [
            ("Set up on a fresh Debian 12 machine", "set-up-on-a-fresh-debian-12-machine"),
            ("Sharing the device: matrixd, remote control", "sharing-the-device-matrixd-remote-control"),
            ("The API over HTTP & WebSocket", "the-api-over-http--websocket"),
            ("`matrixctl` and `matrix-sim`", "matrixctl-and-matrix-sim"),
            ("Start-up, step by step (2026-12-13)", "start-up-step-by-step-2026-12-13"),
            ("**Soak** and _links_", "soak-and-links"),
            ("A [linked](docs/api.md) word", "a-linked-word"),
            ("snake_case stays", "snake_case-stays"),
            ("简体中文 interface", "简体中文-interface"),
        ]
        for heading, slug in cases:
            with self.subTest(heading=heading):
                self.assertEqual(check_docs.github_slug(heading), slug)


class HelpTexts(unittest.TestCase):
    def test_options_their_values_and_commands_are_read(self):
        help_text = (
            "Usage: prog LINK [OPTIONS] COMMAND\n"
            "  --serial PORT          serial port\n"
            "  --baud 9600|115200     baud rate\n"
            "  -v, --verbose          every command\n"
            "  --port <N>        Listen on TCP port N (default 6800; 0 takes any free port,\n"
            "  --silent          Fault: never reply\n"
            "\n"
            "Commands (inputs count from 1):\n"
            "  route IN OUT...\n"
            "      show input IN on the outputs OUT\n"
            "  netcard get | netcard set IP MASK GATEWAY\n"
            "\n"
            "Examples:\n"
            "  prog --serial /dev/ttyUSB0 route 2 1\n")
        options, valued, commands = check_docs.parse_help(help_text)
        self.assertEqual(options, {"--serial", "--baud", "-v", "--verbose", "--port", "--silent"})
        self.assertEqual(valued, {"--serial", "--baud", "--port"})
        self.assertEqual(commands, {"route", "netcard"})

    def test_shell_comments_start_only_at_a_word_outside_quotes(self):
        cases = [
            ("run.sh --device   # the device", "run.sh --device   "),
            ("curl http://host/#top -d '# not a comment'", "curl http://host/#top -d '# not a comment'"),
            ('send-hex "C5 #3A"  # bytes', 'send-hex "C5 #3A"  '),
            ("# a whole line", ""),
        ]
        for line, kept in cases:
            with self.subTest(line=line):
                self.assertEqual(check_docs.strip_comment(line), kept)


class Fixtures(unittest.TestCase):
    def test_each_fault_of_the_broken_fixture_is_reported_at_its_line(self):
        self.assertEqual(check("broken"), [
            "README.md:3: link to a missing file: docs/nowhere.md",
            "README.md:4: link to a missing section: docs/guide.md#the-service-setup",
            "README.md:5: link to a missing section: #the-end",
            "README.md:6: link to a missing file: docs/screenshots/none.png",
            "README.md:9: matrixctl does not know the option --frobnicate",
            "README.md:10: matrixctl does not know the command teleport",
            "README.md:11: matrixctl does not know the command beam",
            "README.md:12: scripts/run.sh does not know the option --fast",
            "README.md:13: matrixd does not know the option --open-to-all",
            "README.md:14: no such script: ./scripts/nothing.sh",
            "README.md:15: matrixd does not know the option -h",
            "README.md:18: matrix-sim does not know the option --loud",
            "README.md:22: an indented code block: fence it (```sh) so that its commands are checked",
            "docs/guide.md:5: link to a missing section: ../README.md#a-guide",
        ])

    def test_the_clean_fixture_passes(self):
        self.assertEqual(check("clean"), [])

    def test_a_program_whose_help_fails_is_named(self):
        with tempfile.TemporaryDirectory() as run_dir:
            for program in check_docs.PROGRAMS:
                fake = os.path.join(run_dir, program)
                with open(fake, "w") as f:
                    f.write("#!/bin/sh\necho 'usage: broken' >&2\nexit 2\n")
                os.chmod(fake, stat.S_IRWXU)
            problems = check("clean", run_dir)
        for program in ("matrix-sim", "matrixd", "matrixctl", "matrix-controller", "matrix-ini"):
            with self.subTest(program=program):
                self.assertTrue(any(p.endswith(": %s --help fails" % program) for p in problems), problems)


if __name__ == "__main__":
    RUN_DIR, SCRIPTS_DIR = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
