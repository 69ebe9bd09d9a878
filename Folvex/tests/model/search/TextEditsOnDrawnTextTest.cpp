#include "model/ModelFixtures.h"
#include "support/PdfBuilder.h"

#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

qsizetype occurrences(const QString &text, const QString &word)
{
    return text.count(word, Qt::CaseInsensitive);
}

// A word pdftotext -bbox reads, in pixels of a 72 dpi rendering (its top-left corner first).
struct ReadWord
{
    QString text;
    QRect box;
};

// Text drawn the ways real files draw it: each drawing of the word's line repeated a little
// to the right (a bold look), with fi ligature glyphs, with kerning moves inside TJ, and in a
// Type 3 font of box glyphs. Each holds the word "SECRET" or a word spelt with it.
struct Drawing
{
    const char *name;
    QByteArray content;
    const char *word;     // what Replace All and Redact All act on
    const char *others;   // words that must stay, space-separated
};

const Drawing drawings[] = {
    {"fake bold, two text objects",
     "BT /F1 14 Tf 72 700 Td (Plain start) Tj ET BT /F1 14 Tf 160 700 Td (SECRET) Tj ET "
     "BT /F1 14 Tf 160.4 700 Td (SECRET) Tj ET BT /F1 14 Tf 240 700 Td (plain end) Tj ET",
     "SECRET", "Plain start plain end"},
    {"fake bold, one text object",
     "BT /F1 14 Tf 72 700 Td (Bold line SECRET here) Tj -0.35 0 Td (Bold line SECRET here) Tj ET",
     "SECRET", "Bold line here"},
    // "ic" takes half of the fi glyph in "efficient" and "office".
    {"ligatures", "BT /F2 14 Tf 72 700 Td (The ef\\256cient of\\256ce \\256les) Tj ET", "ic", "The files"},
    {"kerning", "BT /F1 14 Tf 72 700 Td [(an e)-30(x)20(ec)15(utable saved)] TJ ET", "executable", "an saved"},
    {"Type 3", "BT /F3 14 Tf 72 700 Td (ABC DAB EBCA) Tj ET BT /F1 14 Tf 72 660 Td (helvetica words) Tj ET",
     "DAB", "ABC EBCA helvetica words"},
};

class TextEditsOnDrawnTextTest : public FolderTest
{
protected:
    void SetUp() override
    {
        for (const QString &tool : {u"pdftotext"_s, u"qpdf"_s, u"pdftoppm"_s})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << "pdftotext, qpdf and pdftoppm read what the edits wrote";
    }

    // One page drawing `content` with Helvetica as /F1 (WinAnsi), /F2 (standard encoding, fi
    // at \256) and a Type 3 font of box glyphs as /F3, whose A to E read through their names.
    QString page(const QString &name, const QByteArray &content, qsizetype pages = 1)
    {
        std::vector<PdfBuilder::Page> all(size_t(pages), {612, 792, content});
        PdfBuilder pdf = PdfBuilder::withPages(all);
        QByteArray kids;
        for (qsizetype index = 0; index < pages; ++index) {
            pdf.set(quint32(4 + 2 * index),
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources 30 0 R /Contents "
                        + QByteArray::number(5 + 2 * index) + " 0 R >>");
        }
        pdf.set(30, "<< /Font << /F1 3 0 R /F2 31 0 R /F3 32 0 R >> /XObject << /Wm 34 0 R >> >>");
        pdf.set(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
        // Standard encoding with widths of its own, as files with ligatures give them.
        QByteArray standardWidths;
        for (int code = 32; code <= 174; ++code)
            standardWidths += code == 32 ? "278 " : "556 ";
        pdf.set(31, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 32 /LastChar 174 /Widths ["
                        + standardWidths + "] >>");
        QByteArray widths = "250";
        for (int code = 33; code <= 69; ++code)
            widths += code >= 65 ? " 500" : " 0";
        pdf.set(32, "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 500 700] /FontMatrix [0.001 0 0 0.001 0 0] "
                    "/CharProcs << /A 33 0 R /B 33 0 R /C 33 0 R /D 33 0 R /E 33 0 R /space 35 0 R >> "
                    "/Encoding << /Type /Encoding /Differences [32 /space 65 /A /B /C /D /E] >> "
                    "/FirstChar 32 /LastChar 69 /Widths [" + widths + "] /Resources << >> >>");
        pdf.setStream(33, "", "500 0 0 0 450 700 d1 0 0 450 700 re f");
        pdf.setStream(35, "", "250 0 d0");
        pdf.setStream(34, "/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >>",
                      "BT /F1 40 Tf 100 400 Td (WATERMARK) Tj ET");
        return file(name, pdf.build());
    }

    static QString text(const QString &pdf) { return runProgram(u"pdftotext"_s, {pdf, u"-"_s}).out; }

    static QList<ReadWord> words(const QString &pdf)
    {
        const ToolRun run = runProgram(u"pdftotext"_s, {u"-bbox"_s, pdf, u"-"_s});
        static const QRegularExpression word(
            uR"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"_s);
        QList<ReadWord> found;
        for (auto match = word.globalMatch(run.out); match.hasNext();) {
            const auto m = match.next();
            found.append({m.captured(5), QRect(QPoint(int(m.captured(1).toDouble()), int(m.captured(2).toDouble())),
                                               QPoint(int(m.captured(3).toDouble()) + 1, int(m.captured(4).toDouble()) + 1))});
        }
        return found;
    }

    QImage render(const QString &pdf, const QString &name)
    {
        runProgram(u"pdftoppm"_s, {u"-r"_s, u"72"_s, u"-png"_s, u"-singlefile"_s, pdf, path(name)});
        return QImage(path(name + u".png"_s)).convertToFormat(QImage::Format_RGB32);
    }

    // Pixels that differ between the two pictures outside the areas.
    static qsizetype differencesOutside(const QImage &a, const QImage &b, const QList<QRect> &areas)
    {
        if (a.size() != b.size())
            return a.width() * a.height();
        qsizetype differing = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QPoint point(x, y);
                if (a.pixel(point) != b.pixel(point)
                    && std::none_of(areas.cbegin(), areas.cend(), [&](const QRect &area) { return area.contains(point); }))
                    ++differing;
            }
        }
        return differing;
    }

    ToolRun act(const QString &in, const QString &word, const QStringList &action, const QString &out)
    {
        return folvexdoc(QStringList{u"search-act"_s, in, u"-o"_s, path(out), u"--text"_s, word} + action);
    }
};

} // namespace

// Redact All and Replace All of a word take every drawing of it, leave the other words where
// they were and as they were drawn, and one undo gives the page back.
TEST_F(TextEditsOnDrawnTextTest, EveryDrawingOfTheWordIsEditedAndTheRestOfThePageStays)
{
    for (const Drawing &drawing : drawings) {
        SCOPED_TRACE(drawing.name);
        const QString in = page(u"in.pdf"_s, drawing.content);
        const QString word = QString::fromLatin1(drawing.word);
        const QStringList others = QString::fromLatin1(drawing.others).split(u' ');
        // Where the word stood (grown by the offset of a second drawing), and the page as it was.
        QList<QRect> areas;
        for (const ReadWord &read : words(in)) {
            if (read.text.contains(word, Qt::CaseInsensitive))
                areas.append(read.box.adjusted(-2, -2, 3, 2));
        }
        ASSERT_FALSE(areas.isEmpty()) << qPrintable(text(in));
        const QImage before = render(in, u"before"_s);

        const ToolRun redacted = act(in, word, {u"--redact-all"_s}, u"redacted.pdf"_s);
        EXPECT_EQ(redacted.status, 0) << qPrintable(redacted.out + redacted.err);
        EXPECT_TRUE(redacted.out.contains(u"left 0\n"_s)) << qPrintable(redacted.out);
        const QString redactedText = text(path(u"redacted.pdf"_s));
        EXPECT_EQ(occurrences(redactedText, word), 0) << qPrintable(redactedText);
        for (const QString &other : others)
            EXPECT_TRUE(redactedText.contains(other)) << qPrintable(other + u" in "_s + redactedText);
        // Erased, the page shows nothing new where the word stood: only the word went.
        ASSERT_EQ(act(in, word, {u"--redact-all"_s, u"--erase"_s}, u"erased.pdf"_s).status, 0);
        EXPECT_EQ(differencesOutside(before, render(path(u"erased.pdf"_s), u"erased"_s), areas), 0);
        EXPECT_EQ(runProgram(u"qpdf"_s, {u"--check"_s, path(u"redacted.pdf"_s)}).status, 0);

        const ToolRun replaced = act(in, word, {u"--replace-all"_s, u"XY"_s}, u"replaced.pdf"_s);
        EXPECT_EQ(replaced.status, 0) << qPrintable(replaced.err);
        EXPECT_TRUE(replaced.out.startsWith(u"acted "_s) && replaced.out.contains(u"left 0\n"_s)) << qPrintable(replaced.out);
        const QString replacedText = text(path(u"replaced.pdf"_s));
        EXPECT_EQ(occurrences(replacedText, word), 0) << qPrintable(replacedText);
        for (const QString &other : others)
            EXPECT_TRUE(replacedText.contains(other)) << qPrintable(other + u" in "_s + replacedText);
        EXPECT_EQ(differencesOutside(before, render(path(u"replaced.pdf"_s), u"replaced"_s), areas), 0);
        EXPECT_EQ(runProgram(u"qpdf"_s, {u"--check"_s, path(u"replaced.pdf"_s)}).status, 0);

        for (const QStringList &action : {QStringList{u"--redact-all"_s}, QStringList{u"--replace-all"_s, u"XY"_s}}) {
            ASSERT_EQ(act(in, word, action + QStringList{u"--undo"_s}, u"undone.pdf"_s).status, 0);
            EXPECT_EQ(text(path(u"undone.pdf"_s)), text(in));
            EXPECT_EQ(render(path(u"undone.pdf"_s), u"undone"_s), before);
        }
    }
}
