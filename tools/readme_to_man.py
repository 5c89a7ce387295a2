#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Makes a manual page from one section of the README, so the two never drift apart.

Usage: readme_to_man.py README.md "SECTION HEADING" NAME SECTION-NUMBER INSTALLED-README OUTPUT

The section is the README's "## SECTION HEADING" up to the next "## ". Its "### " headings become the
page's sections; it may hold paragraphs, definition lists (a line of `term` followed by ": description"
lines), bullet and numbered lists, fenced code blocks and inline `code`, **bold** and *italic*; a picture is left
out. Anything else (a table, a deeper heading) stops the conversion with an error rather than coming out wrong.
Each block's lines are joined before its marks are read, so a mark may run over a line end. A reference to a
README section, (see "Heading"), must name a "## " or "### " heading of the README, and is pointed at the
README where the package installs it (INSTALLED-README).
"""

import re
import sys


def fail(message):
    sys.exit(f"readme_to_man.py: {message}")


def escape(text):
    """Text for roff: backslashes and hyphens escaped, characters outside ASCII as named code points."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "".join(c if ord(c) < 128 else f"\\[u{ord(c):04X}]" for c in text)


def inline(text):
    """Markdown's inline marks to roff fonts; links keep their text."""
    text = re.sub(r"\[([^\]]+)\]\([^)]+\)", r"\1", text)
    parts = re.split(r"(`[^`]+`|\*\*[^*]+\*\*|\*[^*\s][^*]*\*)", text)
    out = []
    for part in parts:
        if part.startswith("`"):
            out.append("\\fB" + escape(part[1:-1]) + "\\fR")
        elif part.startswith("**"):
            out.append("\\fB" + escape(part[2:-2]) + "\\fR")
        elif part.startswith("*") and len(part) > 1:
            out.append("\\fI" + escape(part[1:-1]) + "\\fR")
        else:
            out.append(escape(part))
    return "".join(out)


def line_start(text):
    """A roff text line must not start with a control character."""
    return "\\&" + text if text.startswith((".", "'")) else text


def cite_readme(text, headings, installed):
    """(see "Heading") names a heading of the README, and says where the installed README is."""
    def cited(match):
        if match.group(2) not in headings:
            fail(f"a reference to the README's section {match.group(2)!r}, which it does not have")
        return f'{match.group(1)} "{match.group(2)}" in {installed}'
    return re.sub(r'\b([Ss]ee) "([^"]+)"', cited, text)


def section_lines(readme, heading):
    lines = readme.split("\n")
    try:
        start = lines.index("## " + heading) + 1
    except ValueError:
        fail(f"the README has no section '## {heading}'")
    end = next((i for i in range(start, len(lines)) if lines[i].startswith("## ")), len(lines))
    return lines[start:end]


def convert(lines, cite):
    out = []
    i = 0
    paragraph = []

    def text(parts):
        return line_start(inline(cite(" ".join(parts))))

    def flush():
        if paragraph:
            out.append(".PP")
            out.append(text(paragraph))
            paragraph.clear()

    while i < len(lines):
        line = lines[i]
        if line.startswith("### "):
            flush()
            out.append(".SH " + escape(line[4:].upper()))
        elif line.startswith("```"):
            flush()
            out.append(".PP")
            out.append(".nf")
            i += 1
            while i < len(lines) and not lines[i].startswith("```"):
                out.append(line_start(escape(lines[i])))
                i += 1
            if i == len(lines):
                fail("a code block is never closed")
            out.append(".fi")
        elif line.startswith("- ") or re.match(r"\d+\. ", line):
            flush()
            marker, first = line.split(" ", 1)
            out.append(".IP \\(bu 2" if marker == "-" else f".IP {marker} 4")
            item = [first]
            while i + 1 < len(lines) and lines[i + 1].startswith("  ") and lines[i + 1].strip():
                i += 1
                item.append(lines[i].strip())
            out.append(text(item))
        elif line.startswith(": "):
            fail(f"a description without its term: {line!r}")
        elif line.strip() and i + 1 < len(lines) and lines[i + 1].startswith(": "):
            flush()
            out.append(".TP")
            out.append(text([line]))
            i += 1
            description = [lines[i][2:]]
            while i + 1 < len(lines) and lines[i + 1].startswith("  ") and lines[i + 1].strip():
                i += 1
                description.append(lines[i].strip())
            out.append(text(description))
        elif line.startswith("!["):
            flush()  # a picture: the page has none, and the text around it stands without it
        elif line.startswith(("#", "|", "!", "<")):
            fail(f"the manual's section holds something a manual page cannot show: {line!r}")
        elif line.strip():
            paragraph.append(line.strip())
        else:
            flush()
        i += 1
    flush()
    return out


def main():
    if len(sys.argv) != 7:
        fail("usage: readme_to_man.py README.md HEADING NAME SECTION INSTALLED-README OUTPUT")
    readme_path, heading, name, number, installed, output = sys.argv[1:]
    with open(readme_path, encoding="utf-8") as readme:
        text = readme.read()
    headings = {line.lstrip("#").strip() for line in text.split("\n") if line.startswith(("## ", "### "))}
    body = convert(section_lines(text, heading), lambda part: cite_readme(part, headings, installed))
    if not any(line == ".SH NAME" for line in body):
        fail(f"the section '## {heading}' has no '### NAME'")
    page = [f'.TH {name.upper()} {number} "" "{escape(name)}" "KS0108 LCD test"'] + body
    with open(output, "w", encoding="ascii") as out:
        out.write("\n".join(page) + "\n")


main()
