#!/usr/bin/env python3
"""Checks the project's Markdown documents against the tree and the built programs.

    check_docs.py ROOT RUN_DIR [--scripts-dir DIR] [FILE...]

FILE defaults to ROOT/README.md and ROOT/docs/*.md. Reported, one line each as FILE:LINE: why:
  - a link or image whose file is missing, or whose #anchor names no heading (GitHub's slug rule)
    or HTML anchor of the Markdown file it points to;
  - a command of one of the project's programs (the programs in RUN_DIR, the scripts in
    scripts/) shown in a fenced code block or an inline code span, that uses an option the
    program's --help does not list, or for matrixctl a command its --help does not list;
  - such a program whose --help fails, or a script that does not exist.
Blocks tagged text, json or mermaid hold no commands (diagrams, messages, output). An indented code
block is reported too: its commands would go unread, so the documents fence theirs.
"""
import os
import re
import shlex
import subprocess
import sys
import tempfile
import urllib.parse

PROGRAMS = ("matrix-controller", "matrixd", "matrixctl", "matrix-sim", "matrix-ini")
SUBCOMMAND_PROGRAM = "matrixctl"
NO_COMMAND_BLOCKS = ("text", "json", "mermaid")
COMMAND_PREFIXES = ("sudo", "env", "exec", "time", "command", "nohup")
SEPARATORS = ("|", "||", "&&", ";", "&")
# The option the checker itself runs: it works when the check could read the help at all.
HELP_OPTION = "--help"

FENCE = re.compile(r"^\s*(```+|~~~+)\s*([\w+-]*)")
HEADING = re.compile(r"^#{1,6}\s+(.*?)\s*#*\s*$")
INLINE_CODE = re.compile(r"(`+)(.+?)\1")
LINK = re.compile(r"!?\[(?:[^\[\]]|\[[^\]]*\])*\]\(\s*<?([^)\s>]*)>?(?:\s+\"[^\"]*\")?\s*\)")
REFERENCE = re.compile(r"^\s{0,3}\[[^\]]+\]:\s*<?(\S+?)>?(?:\s+.*)?$")
HTML_ANCHOR = re.compile(r"<a\s+(?:name|id)=\"([^\"]+)\"")
SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")
OPTION = re.compile(r"(?<![\w-])(--?[A-Za-z][\w-]*)")
# An option given a value in a help's option list: "--serial PORT   ...", "--port <N>  ...".
VALUED = re.compile(r"^\s*(?:-\w,\s+)?(--?[\w-]+)[ =](<[^>]+>|[^\s<>-]\S*)(?:\s{2,}|$)")
ASSIGNMENT = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*=(.*)$")
# Four blanks after a blank line (list items here continue with two or three).
INDENTED_CODE = re.compile(r"^ {4,}\S")
SCRIPT = re.compile(r"(?:^|/)scripts/([\w.-]+\.sh)$")


def github_slug(heading):
    """The anchor GitHub gives a heading: its text, lower case, without punctuation, blanks to '-'."""
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", heading)
    text = re.sub(r"<[^>]+>", "", text)
    text = text.replace("`", "").replace("*", "")
    text = re.sub(r"(?<!\w)_([^_]+)_(?!\w)", r"\1", text)
    text = re.sub(r"[^\w\- ]", "", text.lower())
    return text.replace(" ", "-")


def strip_comment(line):
    """The line without a shell comment: from a '#' that starts a word outside quotes."""
    quote = None
    for at, char in enumerate(line):
        if quote:
            quote = None if char == quote else quote
        elif char in "'\"":
            quote = char
        elif char == "#" and (at == 0 or line[at - 1].isspace()):
            return line[:at]
    return line


def closes_fence(fence, line):
    """Whether the line ends a code block opened with the fence (``` or ~~~, at least as long)."""
    mark = line.strip()
    return len(mark) >= len(fence) and mark == fence[0] * len(mark)


def program_of(word):
    """The project's program a command word names (by its file name, or scripts/NAME.sh), else None."""
    if os.path.basename(word) in PROGRAMS:
        return os.path.basename(word)
    script = SCRIPT.search(word)
    return "scripts/" + script.group(1) if script else None


def assigned_program(word):
    """The program of an assignment such as ExecStart=/usr/bin/matrixd, else None."""
    match = ASSIGNMENT.match(word)
    return match.group(1) if match and program_of(match.group(1)) else None


def is_prefix(word):
    """A word before the command: sudo and the like, or an environment variable's assignment."""
    return word in COMMAND_PREFIXES or (ASSIGNMENT.match(word) is not None and assigned_program(word) is None)


class Document:
    """A Markdown file split into prose lines, fenced code blocks and headings."""

    def __init__(self, path):
        self.path = path
        self.prose = []     # (line number, text)
        self.code = []      # (line number, text, block tag)
        self.indented = []  # line numbers where an indented code block starts
        self.anchors = set()
        with open(path, encoding="utf-8") as f:
            self._split(f.read().split("\n"))

    def _split(self, lines):
        counts = {}
        fence = None
        tag = ""
        for number, line in enumerate(lines, 1):
            if fence is None and INDENTED_CODE.match(line) and number > 1 and not lines[number - 2].strip():
                self.indented.append(number)
            match = FENCE.match(line)
            if fence is None and match:
                fence, tag = match.group(1), match.group(2).lower()
            elif fence is not None and closes_fence(fence, line):
                fence = None
            elif fence is not None:
                self.code.append((number, line, tag))
            else:
                self.prose.append((number, line))
                self._note_anchor(line, counts)

    def _note_anchor(self, line, counts):
        self.anchors.update(HTML_ANCHOR.findall(line))
        heading = HEADING.match(line)
        if not heading:
            return
        slug = github_slug(heading.group(1))
        seen = counts.get(slug, 0)
        counts[slug] = seen + 1
        self.anchors.add(slug if seen == 0 else "%s-%d" % (slug, seen))


class Checker:
    def __init__(self, root, run_dir, scripts_dir=None):
        self.root = root
        self.run_dir = run_dir
        self.scripts_dir = scripts_dir or os.path.join(root, "scripts")
        self.documents = {}
        self.helps = {}
        self.problems = []

    def document(self, path):
        path = os.path.realpath(path)
        if path not in self.documents:
            self.documents[path] = Document(path)
        return self.documents[path]

    def report(self, doc, number, why):
        self.problems.append((os.path.relpath(doc.path, self.root), number, why))

    def check(self, paths):
        for path in paths:
            doc = self.document(path)
            for number in doc.indented:
                self.report(doc, number, "an indented code block: fence it (```sh) so that its commands are checked")
            for number, line in doc.prose:
                self.check_links(doc, number, line)
                for span in INLINE_CODE.finditer(line):
                    self.check_command_line(doc, number, span.group(2))
            for number, line, tag in doc.code:
                if tag not in NO_COMMAND_BLOCKS:
                    self.check_command_line(doc, number, line)
        return ["%s:%d: %s" % problem for problem in sorted(self.problems)]

    # Links

    def check_links(self, doc, number, line):
        text = INLINE_CODE.sub("", line)
        targets = LINK.findall(text)
        reference = REFERENCE.match(text)
        if reference:
            targets.append(reference.group(1))
        for target in targets:
            self.check_link(doc, number, target)

    def check_link(self, doc, number, target):
        if not target or SCHEME.match(target):
            return
        path, _, anchor = target.partition("#")
        path = urllib.parse.unquote(path)
        file = os.path.normpath(os.path.join(os.path.dirname(doc.path), path)) if path else doc.path
        if not os.path.exists(file):
            self.report(doc, number, "link to a missing file: %s" % target)
        elif anchor and not file.endswith(".md"):
            self.report(doc, number, "link to a section of a file that is not Markdown: %s" % target)
        elif anchor and urllib.parse.unquote(anchor) not in self.document(file).anchors:
            self.report(doc, number, "link to a missing section: %s" % target)

    # Commands

    def check_command_line(self, doc, number, line):
        try:
            words = shlex.split(strip_comment(line))
        except ValueError:
            words = strip_comment(line).split()
        command = []
        for word in words + [";"]:
            if word not in SEPARATORS and word.endswith(";"):
                command.append(word[:-1])
                word = ";"
            if word in SEPARATORS:
                self.check_command(doc, number, command)
                command = []
            else:
                command.append(word)

    def check_command(self, doc, number, words):
        while words and is_prefix(words[0]):
            words = words[1:]
        if not words:
            return
        first = assigned_program(words[0]) or words[0]
        program = program_of(first)
        if program is None:
            return
        script = SCRIPT.search(first)
        if script and not os.path.exists(os.path.join(self.scripts_dir, script.group(1))):
            self.report(doc, number, "no such script: %s" % first)
            return
        first_use = program not in self.helps
        help = self.help_of(program)
        if help is None:
            if first_use:
                self.report(doc, number, "%s --help fails" % program)
            return
        self.check_arguments(doc, number, program, words[1:], *help)

    def check_arguments(self, doc, number, program, arguments, options, valued, subcommands):
        with_subcommands = program == SUBCOMMAND_PROGRAM
        expect_command = with_subcommands
        skip_value = False
        for word in arguments:
            word = word.strip("[]")
            if skip_value:
                skip_value = False
            elif word == "--":
                if not with_subcommands:
                    return
                expect_command = True
            elif OPTION.fullmatch(word.split("=", 1)[0]):
                name = word.split("=", 1)[0]
                if name not in options and name != HELP_OPTION:
                    self.report(doc, number, "%s does not know the option %s" % (program, name))
                skip_value = name in valued and "=" not in word
            elif expect_command:
                expect_command = False
                # Words in capitals are placeholders (COMMAND, LINK).
                if word not in subcommands and not word.isupper():
                    self.report(doc, number, "%s does not know the command %s" % (program, word))

    def help_of(self, program):
        """(options, options that take a value, subcommands) from the program's --help; None if it fails."""
        if program not in self.helps:
            self.helps[program] = self.read_help(program)
        return self.helps[program]

    def read_help(self, program):
        if program.startswith("scripts/"):
            command = ["bash", os.path.join(self.scripts_dir, os.path.basename(program)), "--help"]
        else:
            command = [os.path.join(self.run_dir, program), "--help"]
        with tempfile.TemporaryDirectory() as home:
            env = dict(os.environ, HOME=home, QT_QPA_PLATFORM="offscreen")
            env.pop("XDG_DATA_HOME", None)
            # Under the sanitizer pass only what --help lists matters here; the suites hunt leaks.
            env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
            try:
                done = subprocess.run(command, cwd=home, env=env, capture_output=True, text=True, timeout=60)
            except (OSError, subprocess.TimeoutExpired):
                return None
        if done.returncode != 0 or not done.stdout.strip():
            return None
        return parse_help(done.stdout)


def parse_help(text):
    """The options a help text lists, those it gives a value, and its commands ("Commands" list)."""
    options = set(OPTION.findall(text))
    valued = set()
    subcommands = set()
    in_commands = False
    for line in text.split("\n"):
        match = VALUED.match(line)
        if match:
            valued.add(match.group(1))
        if line.startswith("Commands"):
            in_commands = True
        elif in_commands and not line.strip():
            in_commands = False
        elif in_commands and re.match(r"^  \S", line):
            subcommands.add(line.split()[0])
    return options, valued, subcommands


def default_documents(root):
    docs = os.path.join(root, "docs")
    names = sorted(n for n in os.listdir(docs) if n.endswith(".md")) if os.path.isdir(docs) else []
    return [os.path.join(root, "README.md")] + [os.path.join(docs, n) for n in names]


def main(argv):
    arguments = argv[1:]
    scripts_dir = None
    if "--scripts-dir" in arguments:
        at = arguments.index("--scripts-dir")
        scripts_dir = arguments[at + 1]
        del arguments[at:at + 2]
    if len(arguments) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    root, run_dir, files = os.path.abspath(arguments[0]), os.path.abspath(arguments[1]), arguments[2:]
    scripts_dir = scripts_dir and os.path.abspath(scripts_dir)
    problems = Checker(root, run_dir, scripts_dir).check(files or default_documents(root))
    for problem in problems:
        print(problem)
    print("%d problem(s) in the documents" % len(problems) if problems else "The documents agree with the tree and the programs")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
