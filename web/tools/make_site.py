#!/usr/bin/env python3
"""Fills the page's templates from the windows' definitions and the program's identity.

The scripts (the module's glue bundled into page.js) and the style sheet are already in the
site, minified by the bundler; release.py then names every file after its content and lists
them for the service worker.

The accessible names, descriptions and texts of the page's controls are those of the window's
controls of the same name, read from the .ui files, so the page and the window cannot drift
apart. A template names them as {{main.mp.accessibleName}} or {{about.Label3.text}}; identity
values as {{identity.version}}. A name that resolves to nothing stops the build.
"""

import argparse
import base64
import hashlib
import html
import pathlib
import re
import sys
import xml.etree.ElementTree as ElementTree

import release

PLACEHOLDER = re.compile(r"\{\{\s*(\w+)\.([\w.]+?)\s*\}\}")

# Served, the page streams the WebAssembly (core.wasm) and compiles it while it downloads. Opened
# from disk, where a browser fetches nothing, it loads the same bytes inlined as base64 in a
# script of their own.
INLINE_CORE = "core-inline.js"
# The document's one inline style sheet, allowed by its hash in the page's policy.
INLINE_STYLE = re.compile(r"<style>(.*?)</style>", re.DOTALL)


def read_ui(path):
    """Every widget, action and the top-level form of a .ui file: name -> {property: text}."""
    tree = ElementTree.parse(path)
    objects = {}
    for element in tree.iter():
        if element.tag not in ("widget", "action"):
            continue
        properties = {}
        for prop in element.findall("property"):
            string = prop.find("string")
            if string is not None:
                text = string.text or ""
                # A menu's access key marker belongs to the menu bar, not to the text.
                if element.tag == "action" or prop.get("name") == "title":
                    text = re.sub(r"&(.)", r"\1", text)
                properties[prop.get("name")] = text
        objects[element.get("name")] = properties
    return objects


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--main-window", required=True)
    parser.add_argument("--about", required=True)
    parser.add_argument("--pages", required=True, help="the folder of the templates")
    parser.add_argument("--site", required=True, help="the folder to write")
    parser.add_argument("--core", required=True, help="the module's glue; its .wasm lies beside it")
    for name in ("version", "release-date", "title", "description", "web-address", "email"):
        parser.add_argument("--" + name, required=True)
    args = parser.parse_args()

    main_window = read_ui(args.main_window)
    about = read_ui(args.about)
    # The version and the addresses go where the windows put them (the window's and About's
    # "%1" is the version; in the memo, "%1" and "%2" are the game's site and the author's mail).
    for objects in (main_window, about):
        for name, properties in objects.items():
            for key, value in properties.items():
                if name == "Memo1":
                    value = value.replace("%1", args.web_address).replace("%2", args.email)
                else:
                    value = value.replace("%1", args.version)
                properties[key] = value
    identity = {
        "version": args.version,
        "releaseDate": args.release_date,
        "title": args.title,
        "description": args.description,
    }
    site = pathlib.Path(args.site)
    pages = pathlib.Path(args.pages)
    # The policy's style-src allows the document's one inline style sheet by its hash: it works
    # when page.css does not load, which is when it is needed.
    style = INLINE_STYLE.search((pages / "index.html.in").read_text(encoding="utf-8"))
    style_hash = base64.b64encode(hashlib.sha256(style.group(1).encode()).digest()).decode()
    inline = {"styleHash": f"sha256-{style_hash}"}
    sources = {"main": main_window, "about": about, "identity": identity, "inline": inline}

    def resolve(match):
        source, path = match.group(1), match.group(2)
        value = sources.get(source)
        for part in path.split("."):
            value = value.get(part) if isinstance(value, dict) else None
        if not isinstance(value, str):
            sys.exit(f"make_site.py: {match.group(0)} names nothing")
        return html.escape(value, quote=True)

    # The glue is in the site already, inside page.js.
    wasm = pathlib.Path(args.core).with_suffix(".wasm").read_bytes()
    (site / "core.wasm").write_bytes(wasm)
    (site / INLINE_CORE).write_text(
        f'"use strict";\nvar PelmoroCoreWasm = "{base64.b64encode(wasm).decode("ascii")}";\n',
        encoding="utf-8",
    )
    for template, output in (
        ("index.html.in", "index.html"),
        ("manifest.webmanifest.in", "manifest.webmanifest"),
    ):
        text = (pages / template).read_text(encoding="utf-8")
        (site / output).write_text(PLACEHOLDER.sub(resolve, text), encoding="utf-8")

    # Every file but the document, the manifest and the worker is named after its content.
    release.seal(site)


if __name__ == "__main__":
    main()
