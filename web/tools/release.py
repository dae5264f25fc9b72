#!/usr/bin/env python3
"""Names every file of a site after its content and writes the release's list for the worker.

A file's name gains the first characters of its SHA-256 (page.css becomes page.0123456789ab.css),
and every reference to it in the site's texts (the document, the manifest, the style sheet's
url(), srcset, the scripts' strings) is rewritten to the new name, so a browser's HTTP cache can
never hand one release's document another release's script, whatever max-age a host sends. A
file is named after its content with its own references already rewritten, so a change in a
picture renames the style sheet that shows it too, and the document that links that.

Three names stay, as the browser asks for them by name: the document (index.html), the manifest
and the service worker (sw.js) with its list (sw-files.js). The list gives each file the worker
keeps with the first 128 bits of its SHA-256, and the release's name, which changes with any
file's content.

Run again on a site it has named (after a file was mended in place), it names the files anew from
their content: a file's own earlier hash is set aside, and references to it under any earlier
hash are rewritten.

    usage: release.py SITE_FOLDER
"""

import hashlib
import json
import pathlib
import re
import sys

# The names a browser asks for by themselves: the address's document, the manifest it links
# (whose name installed apps keep), the worker a page registers and the list the worker imports.
DOCUMENT = "index.html"
RELEASE = "sw-files.js"
FIXED = {DOCUMENT, "manifest.webmanifest", "sw.js", RELEASE}
# Opened from disk, the page loads the WebAssembly inlined in this script; a served page never
# asks for it, so the worker does not keep it. The list and the worker are fetched by the
# browser's update check, never from the worker's cache.
NOT_KEPT = {"core-inline.js", "sw.js", RELEASE}
# The files whose text may name other files.
TEXTS = {".html", ".js", ".mjs", ".css", ".webmanifest", ".json", ".svg", ".txt"}

HASH_LENGTH = 12
# The list gives each file the first 128 bits of its SHA-256 (32 hex digits): far past any chance
# of two files' meeting, and half the list's weight of whole digests, which every visitor's
# worker downloads.
DIGEST_LENGTH = 32
HASHED = re.compile(rf"^(?P<stem>.+)\.[0-9a-f]{{{HASH_LENGTH}}}(?P<ext>\.[^.]+)$")


def logical_name(name):
    """page.0123456789ab.css -> page.css; a name without a hash stays as it is."""
    match = HASHED.match(name)
    return match.group("stem") + match.group("ext") if match else name


def reference_pattern(logical):
    """A reference to the file named logical in a text, under its plain name or any hash.

    It stands whole: not part of a longer name (metal.jpg is no reference in metal-2x.jpg,
    nor core.js in score.js or core.js.map).
    """
    stem, dot, ext = logical.rpartition(".")
    name = rf"{re.escape(stem)}(?:\.[0-9a-f]{{{HASH_LENGTH}}})?\.{re.escape(ext)}"
    return re.compile(rf"(?<![\w.-]){name}(?![\w-]|\.\w)")


def seal(site):
    """Renames site's files after their content, rewrites references, writes the list."""
    site = pathlib.Path(site)
    files = {}
    for path in sorted(site.iterdir()):
        if path.is_file():
            name = logical_name(path.name)
            if name in files:
                sys.exit(f"release.py: {files[name].name} and {path.name} are one file twice")
            files[name] = path
    files.pop(RELEASE, None)
    texts = {
        name: path.read_text(encoding="utf-8")
        for name, path in files.items()
        if path.suffix in TEXTS
    }
    patterns = {name: reference_pattern(name) for name in files if name not in FIXED}
    # Which renamed files each text names.
    names = {
        name: {
            other for other, pattern in patterns.items() if other != name and pattern.search(text)
        }
        for name, text in texts.items()
    }

    final = {}  # logical name -> the name it is served under

    def rewrite(name):
        text = texts[name]
        for other in names[name]:
            text = patterns[other].sub(final[other], text)
        return text

    def place(name, trail=()):
        if name in final:
            return
        if name in trail:
            sys.exit(f"release.py: the files name each other: {' -> '.join(trail + (name,))}")
        for other in names.get(name, ()):
            place(other, trail + (name,))
        if name in texts:
            texts[name] = rewrite(name)
            content = texts[name].encode("utf-8")
        else:
            content = files[name].read_bytes()
        if name in FIXED:
            final[name] = name
        else:
            stem, _, ext = name.rpartition(".")
            final[name] = f"{stem}.{hashlib.sha256(content).hexdigest()[:HASH_LENGTH]}.{ext}"

    for name in sorted(files):
        place(name)

    for name, path in sorted(files.items()):
        target = site / final[name]
        if name in texts:
            target.write_text(texts[name], encoding="utf-8")
            if target != path:
                path.unlink()
        elif target != path:
            path.rename(target)

    # What the worker keeps, each file with its SHA-256 as served; the address itself ("./") is
    # the document. The release's name is the digest of the list, so it changes with any file.
    kept = {}
    for name in sorted(files):
        if name not in NOT_KEPT:
            digest = hashlib.sha256((site / final[name]).read_bytes()).hexdigest()
            kept[final[name]] = digest[:DIGEST_LENGTH]
    kept = {"./": kept[DOCUMENT], **kept}
    listing = json.dumps(kept, sort_keys=True).encode("utf-8")
    release = {"release": hashlib.sha256(listing).hexdigest()[:HASH_LENGTH], "files": kept}
    (site / RELEASE).write_text(
        "// Written by release.py: this release's name, and its files with the first 128 bits of"
        " their SHA-256, for sw.js.\n"
        f"self.PELMORO_RELEASE = {json.dumps(release, separators=(',', ':'))};\n",
        encoding="utf-8",
    )
    return final


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: release.py SITE_FOLDER")
    seal(sys.argv[1])
