#!/usr/bin/env python3
"""Writes the font tables that the engine compiles in, from the files of Debian's packages.

- QBPDFFontStdToUnicode: StandardEncoding, each glyph name taken to Unicode by the glyph list;
  codes that StandardEncoding leaves empty hold 0.
- The width tables of the 14 standard fonts: entry c is the advance width (1/1000 em), from the
  font's AFM metrics, of the glyph that the PostScript ISOLatin1Encoding vector places at code c,
  or 0 when the vector or the font has no such glyph. A font with an encoding of its own (AFM
  EncodingScheme FontSpecific: Symbol, ZapfDingbats) shares almost no glyph with that vector;
  its entry c is the width of the glyph its own encoding places at code c.
- For each font with an encoding of its own, its text table (QBPDFFontSymbolToUnicode for the
  widths QBPDFFontSymbolWidths): entry c is the Unicode value of the glyph its own encoding places
  at code c, by the glyph list and the dingbats glyph list (0 for none).

usage: generate_font_tables.py OUTPUT.cpp GLYPHLIST.txt DINGBATS.txt TABLE=FILE.afm ...
"""
import sys

ISO_LATIN1 = [None] * 256
_LOW = ("space exclam quotedbl numbersign dollar percent ampersand quoteright parenleft parenright "
        "asterisk plus comma minus period slash zero one two three four five six seven eight nine "
        "colon semicolon less equal greater question at A B C D E F G H I J K L M N O P Q R S T U V W "
        "X Y Z bracketleft backslash bracketright asciicircum underscore quoteleft a b c d e f g h i j "
        "k l m n o p q r s t u v w x y z braceleft bar braceright asciitilde").split()
_ACCENTS = ("dotlessi grave acute circumflex tilde macron breve dotaccent dieresis .notdef ring "
            "cedilla .notdef hungarumlaut ogonek caron").split()
_HIGH = ("space exclamdown cent sterling currency yen brokenbar section dieresis copyright ordfeminine "
         "guillemotleft logicalnot hyphen registered macron degree plusminus twosuperior threesuperior "
         "acute mu paragraph periodcentered cedilla onesuperior ordmasculine guillemotright onequarter "
         "onehalf threequarters questiondown Agrave Aacute Acircumflex Atilde Adieresis Aring AE "
         "Ccedilla Egrave Eacute Ecircumflex Edieresis Igrave Iacute Icircumflex Idieresis Eth Ntilde "
         "Ograve Oacute Ocircumflex Otilde Odieresis multiply Oslash Ugrave Uacute Ucircumflex "
         "Udieresis Yacute Thorn germandbls agrave aacute acircumflex atilde adieresis aring ae "
         "ccedilla egrave eacute ecircumflex edieresis igrave iacute icircumflex idieresis eth ntilde "
         "ograve oacute ocircumflex otilde odieresis divide oslash ugrave uacute ucircumflex udieresis "
         "yacute thorn ydieresis").split()
for offset, names in ((0x20, _LOW), (0x90, _ACCENTS), (0xA0, _HIGH)):
    for i, name in enumerate(names):
        ISO_LATIN1[offset + i] = None if name == ".notdef" else name
assert len(_LOW) == 95 and len(_ACCENTS) == 16 and len(_HIGH) == 96

STANDARD = [None] * 256
_STANDARD_RUNS = {
    0x20: _LOW[:7] + ["quoteright"] + _LOW[8:13] + ["hyphen"] + _LOW[14:],
    0xA1: ("exclamdown cent sterling fraction yen florin section currency quotesingle quotedblleft "
           "guillemotleft guilsinglleft guilsinglright fi fl").split(),
    0xB1: "endash dagger daggerdbl periodcentered".split(),
    0xB6: ("paragraph bullet quotesinglbase quotedblbase quotedblright guillemotright ellipsis "
           "perthousand").split(),
    0xBF: ["questiondown"],
    0xC1: "grave acute circumflex tilde macron breve dotaccent dieresis".split(),
    0xCA: "ring cedilla".split(),
    0xCD: "hungarumlaut ogonek caron emdash".split(),
    0xE1: ["AE"], 0xE3: ["ordfeminine"], 0xE8: "Lslash Oslash OE ordmasculine".split(),
    0xF1: ["ae"], 0xF5: ["dotlessi"], 0xF8: "lslash oslash oe germandbls".split(),
}
for start, names in _STANDARD_RUNS.items():
    for i, name in enumerate(names):
        STANDARD[start + i] = name
assert STANDARD[0x27] == "quoteright" and STANDARD[0x60] == "quoteleft" and STANDARD[0xD0] == "emdash"


def font_metrics(afm_path):
    """(glyph name -> advance width, code -> advance width, whether the encoding is the font's own,
    code -> glyph name) from an AFM file."""
    widths, coded, names = {}, {}, {}
    font_specific = False
    with open(afm_path, encoding="latin-1") as afm:
        in_metrics = False
        for line in afm:
            if line.startswith("EncodingScheme"):
                font_specific = line.split()[1:] == ["FontSpecific"]
            elif line.startswith("StartCharMetrics"):
                in_metrics = True
            elif line.startswith("EndCharMetrics"):
                break
            elif in_metrics:
                fields = dict(f.strip().split(None, 1) for f in line.split(";") if f.strip())
                if "N" in fields and "WX" in fields:
                    widths[fields["N"]] = round(float(fields["WX"]))
                    if 0 <= int(fields.get("C", "-1")) < 256:
                        coded[int(fields["C"])] = widths[fields["N"]]
                        names[int(fields["C"])] = fields["N"]
    if not widths:
        sys.exit(f"{afm_path}: no character metrics found")
    return widths, coded, font_specific, names


def own_text_row(afm_path, unicode_values):
    """The Unicode row of a font with an encoding of its own, else None."""
    _, _, font_specific, names = font_metrics(afm_path)
    if not font_specific:
        return None
    return [unicode_values.get(names.get(code), 0) for code in range(256)]


def width_row(afm_path):
    widths, coded, font_specific, _ = font_metrics(afm_path)
    if font_specific:
        return [coded.get(code, 0) for code in range(256)]
    return [widths.get(g, 0) if g else 0 for g in ISO_LATIN1]


def glyph_list(path):
    """Glyph name -> Unicode value for the lines of the glyph list that name one code point."""
    values = {}
    with open(path, encoding="utf-8") as glyphs:
        for line in glyphs:
            name, _, value = line.strip().partition(";")
            if not line.startswith("#") and value and " " not in value:
                values[name] = int(value, 16)
    if not values:
        sys.exit(f"{path}: no glyph names found")
    return values


def table_source(element_type, name, row, format_value=str):
    lines = [", ".join(format_value(v) for v in row[i:i + 16]) for i in range(0, 256, 16)]
    body = ",\n    ".join(lines)
    return f"const std::array<{element_type}, 256> {name} = {{\n    {body}\n}};\n"


def main():
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    output, glyph_list_path, dingbats_path, width_specs = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    unicode_values = glyph_list(glyph_list_path)
    own_values = {**unicode_values, **glyph_list(dingbats_path)}
    standard = [unicode_values[glyph] if glyph else 0 for glyph in STANDARD]
    parts = ["// Generated at build time from the glyph list and the AFM files of the standard fonts.\n",
             '#include "fonts/FontTables.h"\n',
             table_source("char16_t", "QBPDFFontStdToUnicode", standard, lambda v: f"0x{v:04X}")]
    for spec in width_specs:
        table, afm = spec.split("=", 1)
        parts.append(table_source("int32_t", table, width_row(afm)))
        own = own_text_row(afm, own_values)
        if own:
            parts.append(table_source("char16_t", table.replace("Widths", "ToUnicode"), own, lambda v: f"0x{v:04X}"))
    with open(output, "w", encoding="ascii") as out:
        out.write("\n".join(parts))


if __name__ == "__main__":
    main()
