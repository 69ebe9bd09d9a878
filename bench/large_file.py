"""Large generated PDFs for timing: write_large_pdf makes `pages` pages, each with a short text
and an image of `image_bytes` incompressible bytes (1,000 pages of 100 KB make a file of about
100 MB); write_text_pdf makes `pages` pages of 45 lines of running text each."""

import os


def write_objects(path, objects, size):
    """Writes numbered objects 1..size-1 with a classic cross-reference table; 1 is the catalog."""
    with open(path, "wb") as out:
        out.write(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
        offsets = {}
        for number in sorted(objects):
            offsets[number] = out.tell()
            out.write(b"%d 0 obj\n%s\nendobj\n" % (number, objects[number]))
        xref = out.tell()
        out.write(b"xref\n0 %d\n0000000000 65535 f \n" % size)
        out.write(b"".join(b"%010d 00000 n \n" % offsets[number] for number in range(1, size)))
        out.write(b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (size, xref))


def write_large_pdf(path, pages=1000, image_bytes=100_000):
    font = 3 + 3 * pages
    objects = {1: b"<< /Type /Catalog /Pages 2 0 R >>", font: b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}
    kids = []
    for index in range(pages):
        page, content, image = 3 + 3 * index, 4 + 3 * index, 5 + 3 * index
        kids.append(b"%d 0 R" % page)
        text = b"BT /F1 24 Tf 72 700 Td (Page %d) Tj ET q 400 0 0 20 72 600 cm /Im0 Do Q" % (index + 1)
        objects[content] = b"<< /Length %d >>\nstream\n%s\nendstream" % (len(text), text)
        objects[image] = (b"<< /Type /XObject /Subtype /Image /Width %d /Height 1 /ColorSpace /DeviceGray "
                          b"/BitsPerComponent 8 /Length %d >>\nstream\n" % (image_bytes, image_bytes)
                          + os.urandom(image_bytes) + b"\nendstream")
        objects[page] = (b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents %d 0 R "
                         b"/Resources << /Font << /F1 %d 0 R >> /XObject << /Im0 %d 0 R >> >> >>" % (content, font, image))
    objects[2] = b"<< /Type /Pages /Count %d /Kids [%s] >>" % (pages, b" ".join(kids))
    write_objects(path, objects, font + 1)


def write_text_pdf(path, pages=1000):
    words = b"lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor".split()
    font = 3 + 2 * pages
    objects = {1: b"<< /Type /Catalog /Pages 2 0 R >>", font: b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}
    kids = []
    for index in range(pages):
        page, content = 3 + 2 * index, 4 + 2 * index
        kids.append(b"%d 0 R" % page)
        lines = [b"(%s) Tj 0 -15 Td" % b" ".join(words[(line + word + index) % len(words)] for word in range(9))
                 for line in range(45)]
        text = b"BT /F1 11 Tf 72 740 Td " + b" ".join(lines) + b" ET"
        objects[content] = b"<< /Length %d >>\nstream\n%s\nendstream" % (len(text), text)
        objects[page] = (b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents %d 0 R "
                         b"/Resources << /Font << /F1 %d 0 R >> >> >>" % (content, font))
    objects[2] = b"<< /Type /Pages /Count %d /Kids [%s] >>" % (pages, b" ".join(kids))
    write_objects(path, objects, font + 1)
