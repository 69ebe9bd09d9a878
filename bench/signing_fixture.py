"""Signing fixtures for the benches: an openssl identity, a text PDF with signature fields and that
PDF with every field signed."""

import os
import subprocess


def identity(folder):
    def openssl(*arguments):
        subprocess.run(["openssl", *arguments], cwd=folder, check=True, capture_output=True)
    with open(os.path.join(folder, "usage.ext"), "w") as ext:
        ext.write("keyUsage=critical,digitalSignature\n")
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.crt", "-days", "30",
            "-subj", "/CN=Bench CA")
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", "me.key", "-out", "me.csr", "-subj", "/CN=Bench Signer")
    openssl("x509", "-req", "-in", "me.csr", "-CA", "ca.crt", "-CAkey", "ca.key", "-set_serial", "7", "-out", "me.crt",
            "-days", "30", "-extfile", "usage.ext")
    openssl("pkcs12", "-export", "-inkey", "me.key", "-in", "me.crt", "-out", "me.p12", "-passout", "pass:pw")
    return os.path.join(folder, "me.p12")


def document(path, pages, fields=1):
    """PAGES pages of text; the first holds signature fields "Approval", "Approval2", ... stacked."""
    first_field = 3 + 2 * pages
    count = first_field - 1 + fields
    field_refs = b" ".join(b"%d 0 R" % (first_field + k) for k in range(fields))
    objects = {1: b"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [%s] >> >>" % field_refs,
               2: b"<< /Type /Pages /Kids [%s] /Count %d >>" % (
                   b" ".join(b"%d 0 R" % (3 + 2 * n) for n in range(pages)), pages)}
    for k in range(fields):
        name = b"Approval" if k == 0 else b"Approval%d" % (k + 1)
        objects[first_field + k] = (b"<< /Type /Annot /Subtype /Widget /FT /Sig /T (%s) /Rect [10 %d 110 %d] /P 3 0 R >>"
                                    % (name, 10 + 40 * k, 40 + 40 * k))
    for n in range(pages):
        text = b"BT /F1 12 Tf 72 720 Td " + b" ".join(b"(Line %d of page %d) Tj 0 -14 Td" % (l, n + 1) for l in range(40)) + b" ET"
        annots = b" /Annots [%s]" % field_refs if n == 0 else b""
        objects[3 + 2 * n] = (b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents %d 0 R /Resources "
                              b"<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>%s >>"
                              % (4 + 2 * n, annots))
        objects[4 + 2 * n] = b"<< /Length %d >>\nstream\n%s\nendstream" % (len(text), text)
    out, offsets = b"%PDF-1.7\n", []
    for number in range(1, count + 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (number, objects[number])
    start = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (count + 1) + b"".join(b"%010d 00000 n \n" % o for o in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (count + 1, start)
    with open(path, "wb") as file:
        file.write(out)


def signed_document(folder, folvexdoc, count):
    """A 20-page PDF whose first page holds COUNT signature fields, each signed in turn with
    `folvexdoc sign` (one appended update each); its path."""
    p12 = identity(folder)
    source, signed = os.path.join(folder, "form.pdf"), os.path.join(folder, "signed.pdf")
    document(source, 20, count)
    fields = [arg for k in range(count) for arg in ("--field", "Approval" if k == 0 else f"Approval{k + 1}")]
    subprocess.run([folvexdoc, "sign", source, *fields, "--choose", "0", "-o", signed, "--pkcs12", p12,
                    "--identity-password", "pw"], check=True, capture_output=True)
    return signed
