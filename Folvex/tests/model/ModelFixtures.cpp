/*
 * Builds small PDF files in memory, object by object, and gives tests the means to open, change
 * and watch them. Builders start from onePage, which lays down objects 1 to 4, or from
 * PdfBuilder::withPages, whose objects some of them overwrite by number, so the numbers inside the
 * dictionaries must agree with the numbers set. The bytes can go to opened() for a live document
 * or to writeFile() for a file on disk. ReportRecorder stores a document's signals as they arrive,
 * and runProgram collects a child's exit code and output.
 */
#include "ModelFixtures.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZImageRep.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "support/PdfBuilder.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/security/QBPDFEncryptionType.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <algorithm>

#include <gtest/gtest.h>

QByteArray ModelFixtures::pagesOfSizes(const std::vector<std::pair<double, double>> &sizes)
{
    std::vector<PdfBuilder::Page> pages;
    for (const auto &[width, height] : sizes)
        pages.push_back({width, height, "BT /F1 12 Tf 20 20 Td (page) Tj ET"});
    return PdfBuilder::withPages(pages).build();
}

QByteArray ModelFixtures::pages(int count)
{
    return PdfBuilder::withPages(count).build();
}

QByteArray ModelFixtures::scanPage(QSizeF size, QSize pixels, char grey, bool text, bool colour)
{
    // The size serves twice: as the media box and as the matrix that stretches the image's unit
    // square over it. Size and pixels together set the scan's resolution: 612 x 792 points with
    // 1275 x 1650 pixels make 150 pixels per inch.
    const QByteArray width = QByteArray::number(size.width()), height = QByteArray::number(size.height());
    PdfBuilder pdf = onePage(
        "/MediaBox [0 0 " + width + " " + height + "] /Resources << /XObject << /Im0 5 0 R >> /Font << /F1 6 0 R >> >>",
        "q " + width + " 0 0 " + height + " 0 0 cm /Im0 Do Q" + (text ? " BT /F1 24 Tf 72 72 Td (Scanned) Tj ET" : ""));
    // With 8 bits per component the rows need no padding, so the data is exactly width x height x
    // components: 10 x 10 pixels take 100 bytes in grey and 300 in colour. The product is widened
    // to qsizetype first so that large scans do not overflow an int.
    pdf.setStream(5, "/Type /XObject /Subtype /Image /Width " + QByteArray::number(pixels.width()) + " /Height "
                         + QByteArray::number(pixels.height()) + (colour ? " /ColorSpace /DeviceRGB" : " /ColorSpace /DeviceGray")
                         + " /BitsPerComponent 8",
                  QByteArray(qsizetype(pixels.width()) * pixels.height() * (colour ? 3 : 1), grey));
    pdf.set(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    return pdf.build();
}

QByteArray ModelFixtures::pageDrawingOneImage()
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    // Replaces the page object that withPages made, to give it an image resource; its content and
    // the image follow as objects 5 and 6.
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im1 6 0 R >> >> "
               "/Contents 5 0 R >>");
    pdf.setStream(5, "", "q 100 0 0 50 100 100 cm /Im1 Do Q");
    // One black and one white sample. The length is passed because the data begins with a zero
    // byte, where a plain C string would end.
    pdf.setStream(6, "/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
                  QByteArray("\x00\xff", 2));
    return pdf.build();
}

PdfBuilder ModelFixtures::onePage(const QByteArray &pageEntries, const QByteArray &content)
{
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    // /Parent and /Contents are added here, so `pageEntries` must not bring its own; a key given
    // twice leaves the dictionary ambiguous.
    pdf.set(3, "<< /Type /Page /Parent 2 0 R " + pageEntries + " /Contents 4 0 R >>");
    pdf.setStream(4, "", content);
    return pdf;
}

QByteArray ModelFixtures::helveticaPage(const QByteArray &content)
{
    PdfBuilder pdf = onePage("/MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >>", content);
    pdf.set(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    return pdf.build();
}

QByteArray ModelFixtures::linesOfText(const QByteArray &turn)
{
    QByteArray lines;
    // The baselines step down by 40 points from 700 to 260 (700 - 40 x 11), and the number ending
    // each line tells the lines apart. Each line has its own BT and ET, so its Td counts from the
    // origin and not from the line before.
    for (int line = 0; line < 12; ++line)
        lines += "BT /F1 24 Tf 72 " + QByteArray::number(700 - 40 * line) + " Td (The quick brown fox jumps over the lazy dog "
            + QByteArray::number(line) + ") Tj ET ";
    return helveticaPage("q " + turn + " cm " + lines + "Q");
}

bool ModelFixtures::hasTesseractData(const QString &language)
{
    // An unset variable gives an empty root, which is skipped below; QDir would take it as the
    // current directory.
    const QStringList roots{qEnvironmentVariable("TESSDATA_PREFIX"), QStringLiteral("/usr/share/tesseract-ocr/5/tessdata"),
                            QStringLiteral("/usr/share/tesseract-ocr/4.00/tessdata")};
    return std::any_of(roots.begin(), roots.end(), [&language](const QString &root) {
        return !root.isEmpty() && QFile::exists(QDir(root).filePath(language + QStringLiteral(".traineddata")));
    });
}

QByteArray ModelFixtures::encrypted(const QByteArray &pdf, const QString &user, const QString &owner, quint32 permissions,
                                    quint32 encryptionType)
{
    const auto document = QBPDFDocument::initWithData(pdf);
    document->setUserPassword(user, owner, permissions, encryptionType, true);
    return document->dataRepresentationForUpdatedDocument();
}

QByteArray ModelFixtures::readableOnlyByRedrawing()
{
    PdfBuilder pdf;
    // The catalog names the page itself, object 3, as its root and passes over the proper tree
    // node, object 2, to which nothing refers. Pointing this at object 2 would defeat the fixture.
    pdf.set(1, "<< /Type /Catalog /Pages 3 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.set(3, "<< /Type /Page /MediaBox [0 0 200 200] /Contents 4 0 R >>");
    pdf.setStream(4, "", "0 0 1 rg 20 20 100 100 re f");
    return pdf.build();
}

QByteArray ModelFixtures::pageWithAnnotations(const QList<QByteArray> &annotations, const QByteArray &extraCatalog)
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    QByteArray references;
    for (qsizetype index = 0; index < annotations.size(); ++index) {
        // Numbering from 20 keeps the annotations clear of the objects withPages(1) made. An
        // annotation may refer to another by its place in the list: the third is object 22.
        pdf.set(20 + index, annotations.at(index));
        references += QByteArray::number(20 + index) + " 0 R ";
    }
    // The page and the catalog are written again under their old numbers, the page to gain /Annots
    // and the catalog to gain the extra entries.
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
               "/Contents 5 0 R /Annots [" + references + "] >>");
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R " + extraCatalog + ">>");
    return pdf.build();
}

std::shared_ptr<RZPDFDocument> ModelFixtures::opened(const QByteArray &pdf)
{
    auto document = RZPDFDocument::create();
    const OpenResult result = OpenPipeline(document).readFromData(pdf, DocumentType::pdf);
    // A fatal assertion cannot stand in a function that returns a value, so after a failure the
    // caller still gets the document, unopened.
    EXPECT_TRUE(result.opened);
    return document;
}

QByteArray ModelFixtures::bigEndianSamples(const QList<qint16> &samples)
{
    QByteArray bytes;
    // The high byte goes first: 258 becomes 01 02, and -2 becomes FF FE, since the shift keeps the
    // sign.
    for (const qint16 sample : samples)
        bytes.append(char(sample >> 8)).append(char(sample & 0xFF));
    return bytes;
}

QString ModelFixtures::writeFile(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // The file is flushed and closed as `file` goes out of scope, so the bytes are on disk when
    // the caller gets the path.
    return path;
}

QByteArray ModelFixtures::contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString ModelFixtures::withoutWhiteSpace(QString text)
{
    return text.removeIf([](QChar character) { return character.isSpace(); });
}

ReportRecorder::ReportRecorder(const RZPDFDocument &document)
{
    // Makes a handler for signals whose arguments are not kept. The inner lambda copies `kind`,
    // which ends with the outer call, and leaves the report's other parts at their defaults.
    const auto record = [this](Kind kind) { return [this, kind] { m_reports.push_back({kind, {}, {}, {}}); }; };
    // With m_context as receiver, a signal sent from another thread is queued to the recorder's
    // thread, so m_reports needs no lock, but such a report arrives only once that thread runs its
    // event loop.
    QObject::connect(&document, &RZPDFDocument::pagesChanged, &m_context,
                     [this](const PageChange &change) { m_reports.push_back({Kind::pagesChanged, change, {}, {}}); });
    QObject::connect(&document, &RZPDFDocument::pagesWereSavedOrReverted, &m_context, record(Kind::savedOrReverted));
    QObject::connect(&document, &RZPDFDocument::pagesWereReordered, &m_context, record(Kind::reordered));
    QObject::connect(&document, &RZPDFDocument::saveFinished, &m_context,
                     [this](const SaveReport &save) { m_reports.push_back({Kind::saveFinished, {}, save, {}}); });
    QObject::connect(&document, &RZPDFDocument::fieldValueChanged, &m_context,
                     [this](const FieldChange &field) { m_reports.push_back({Kind::fieldChanged, {}, {}, field}); });
}

std::vector<ReportRecorder::Kind> ReportRecorder::kinds() const
{
    std::vector<Kind> kinds;
    for (const Report &report : m_reports)
        kinds.push_back(report.kind);
    return kinds;
}

ToolRun runProgram(const QString &program, const QStringList &arguments, const std::function<void()> &inChild)
{
    QProcess process;
    // On Unix the modifier runs between fork and exec, so it should keep to async-signal-safe
    // calls.
    if (inChild)
        process.setChildProcessModifier(inChild);
    process.start(program, arguments);
    // QProcess goes on reading both pipes while it waits, so a program that prints a lot does not
    // block on a full pipe.
    process.waitForFinished(120000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

ToolRun folvexdoc(const QStringList &arguments, const std::function<void()> &inChild)
{
    return runProgram(QStringLiteral(FOLVEXDOC_PATH), arguments, inChild);
}

QByteArray ModelFixtures::pagesWithFields(const QList<QList<QByteArray>> &pages)
{
    PdfBuilder pdf = PdfBuilder::withPages(int(pages.size()));
    QByteArray allFields;
    // Widgets are numbered from 100, above the pages and their contents. That leaves room for 48
    // pages: the last one takes 98 and 99.
    quint32 next = 100;
    for (qsizetype index = 0; index < pages.size(); ++index) {
        // Follows the numbering of withPages, a page and its content stream in turn: pages are 4,
        // 6, 8 and contents 5, 7, 9.
        const quint32 pageNumber = 4 + 2 * quint32(index);
        QByteArray annots;
        int x = 10;
        // Fields stand in a row, 80 points wide with gaps of 10: the first spans 10 to 90, the
        // second 100 to 180. The sixth ends at 540; a seventh would reach 630, past the page's
        // 612.
        for (const QByteArray &field : pages.at(index)) {
            const QByteArray reference = QByteArray::number(next) + " 0 R ";
            pdf.set(next++, "<< /Type /Annot /Subtype /Widget " + field + " /Rect [" + QByteArray::number(x) + " 10 "
                                + QByteArray::number(x + 80) + " 30] /P " + QByteArray::number(pageNumber) + " 0 R >>");
            annots += reference;
            allFields += reference;
            x += 90;
        }
        pdf.set(pageNumber, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
                            "/Contents " + QByteArray::number(pageNumber + 1) + " 0 R /Annots [" + annots + "] >>");
    }
    // Written last, as the form's /Fields needs the references gathered from the pages.
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + allFields + "] /DA (/Helv 0 Tf 0 g) >> >>");
    return pdf.build();
}

QByteArray ModelFixtures::textField(const QByteArray &name, const QByteArray &entries)
{
    // The name goes into a literal string unescaped, so a parenthesis or backslash in it must come
    // already escaped.
    return "/FT /Tx /T (" + name + ") " + entries;
}

QString FolderTest::file(const QString &name, const QByteArray &bytes) const
{
    QFile out(path(name));
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return out.fileName();
}

std::shared_ptr<RZPDFImprint> ModelFixtures::addPicture(const RZPDFDocument &document)
{
    const auto page = document.pageAtIndex(0);
    QImage image(100, 50, QImage::Format_RGB32);
    image.fill(Qt::red);
    const auto picture = RZPDFImprint::imprintWithImageRep(RZImageRep::fromImage(image), page);
    // The box runs from (100, 100) to (200, 150), one point to a pixel, so the picture is not
    // stretched.
    picture->geometry().setRectControlPointsOrigin({100, 100}, {200, 150}, 0);
    page->imprints();
    page->insertImprint(picture);
    return picture;
}
