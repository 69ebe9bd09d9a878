"""Input files for the cross-reference comparisons: corpus files from sample-file
repositories (not from other PDF programs' own repositories), and variants made from them
with qpdf (object streams, linearized) and with appended incremental updates."""

import csv
import os
import re
import subprocess
import sys

CORPUS = os.environ.get("FOLVEX_CORPUS_DIR", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "shared", "corpus"))
# Repositories that are collections of sample files rather than a PDF program's own tests.
SAMPLE_REPOSITORIES = {
    "veraPDF/veraPDF-corpus",
    "pdf-association/pdf-differences",
    "pdf-association/safedocs",
    "py-pdf/sample-files",
}


def corpus_files():
    manifest = os.path.join(CORPUS, "manifest.tsv")
    if not os.path.exists(manifest):
        return []
    with open(manifest, newline="") as handle:
        rows = csv.DictReader(handle, delimiter="\t")
        return [os.path.join(CORPUS, row["file"]) for row in rows
                if row["source_repo"] in SAMPLE_REPOSITORIES and row["encrypted"] == "n"]


def qpdf(*arguments):
    return subprocess.run(["qpdf", *arguments], capture_output=True)


def object_text(path, number, generation=0):
    """The object as qpdf writes it (dictionaries and arrays; streams are not used)."""
    result = qpdf(f"--show-object={number},{generation}", path)
    return result.stdout.strip() if result.returncode in (0, 3) else None


def trailer_entries(path):
    """The entries an update's trailer repeats: Root, Info and ID."""
    result = qpdf("--show-object=trailer", path)
    text = result.stdout if result.returncode in (0, 3) else b""
    kept = [re.search(pattern, text) for pattern in
            (rb"/Root \d+ \d+ R", rb"/Info \d+ \d+ R", rb"/ID \[[^\]]*\]")]
    return b" ".join(match.group(0) for match in kept if match)


def startxref(data):
    match = list(re.finditer(rb"startxref\s+(\d+)", data))
    return int(match[-1].group(1)) if match else None


def append_update(data, objects, trailer_dict, size, as_stream):
    """`objects` maps number -> body; returns the file with one incremental update."""
    prev = startxref(data)
    out = bytearray(data)
    if not out.endswith(b"\n"):
        out += b"\n"
    offsets = {}
    for number, body in sorted(objects.items()):
        offsets[number] = len(out)
        out += b"%d 0 obj\n%s\nendobj\n" % (number, body)
    entries = trailer_dict
    xref_at = len(out)
    if as_stream:
        stream_number = size
        offsets[stream_number] = xref_at
        numbers = sorted(offsets)
        rows = b"".join(b"\x01" + offsets[n].to_bytes(4, "big") + b"\x00\x00" for n in numbers)
        index = b" ".join(b"%d 1" % n for n in numbers)
        out += (b"%d 0 obj\n<< /Type /XRef /W [1 4 2] /Index [%s] /Size %d /Prev %d %s /Length %d >>\nstream\n"
                % (stream_number, index, size + 1, prev, entries, len(rows)))
        out += rows + b"\nendstream\nendobj\n"
    else:
        out += b"xref\n"
        for number in sorted(offsets):
            out += b"%d 1\n%010d 00000 n \n" % (number, offsets[number])
        out += b"trailer\n<< /Size %d /Prev %d %s >>\n" % (size, prev, entries)
    out += b"startxref\n%d\n%%%%EOF\n" % xref_at
    return bytes(out)


def variants(path, workdir):
    """Yields (label, file) for the file itself and its variants."""
    yield "corpus", path
    base = os.path.join(workdir, os.path.basename(path)[:-4])
    for label, arguments in (("objstm", ["--object-streams=generate"]), ("linearized", ["--linearize"])):
        target = f"{base}-{label}.pdf"
        if qpdf(*arguments, path, target).returncode in (0, 3):
            yield label, target
    objstm = f"{base}-objstm.pdf"
    if not os.path.exists(objstm):
        return
    with open(objstm, "rb") as handle:
        data = handle.read()
    trailer = trailer_entries(objstm)
    root = re.search(rb"/Root\s+(\d+)\s+0\s+R", trailer)
    size = re.search(rb"/Size\s+(\d+)", qpdf("--show-object=trailer", objstm).stdout)
    if not root or not size:
        return
    root_number, size = int(root.group(1)), int(size.group(1))
    root_text = object_text(objstm, root_number)
    if not root_text or not root_text.startswith(b"<<"):
        return
    # Update 1 redefines the catalog (compressed before) directly and adds a new object;
    # update 2 moves the new object again, through a cross-reference stream.
    first = append_update(data, {root_number: root_text, size: b"<< /Folvex 1 >>"}, trailer, size + 1, False)
    second = append_update(first, {size: b"<< /Folvex 2 >>"}, trailer, size + 1, True)
    for label, content in (("update", first), ("update-stream", second)):
        target = f"{base}-{label}.pdf"
        with open(target, "wb") as handle:
            handle.write(content)
        yield label, target


def all_inputs(workdir, arguments):
    paths = arguments or corpus_files()
    for path in paths:
        yield from variants(path, workdir)


def tool_path():
    here = os.path.dirname(os.path.abspath(__file__))
    path = os.environ.get("QBPDFTOOL", os.path.join(here, "..", "build", "tools", "qbpdftool", "qbpdftool"))
    if not os.path.exists(path):
        sys.exit(f"qbpdftool not found at {path}; build first or set QBPDFTOOL")
    return path


def passwords():
    """The password to open each encrypted corpus file with (passwords.tsv): the owner's where
    known, else the user's; files with neither known are left out."""
    known = {}
    path = os.path.join(CORPUS, "passwords.tsv")
    if os.path.exists(path):
        with open(path, encoding="utf-8") as table:
            next(table)
            for line in table:
                fields = line.rstrip("\n").split("\t")
                chosen = [p for p in (fields[2], fields[1]) if p not in ("?", "(empty)", "")]
                if chosen:
                    known[fields[0]] = chosen[0]
    return known
