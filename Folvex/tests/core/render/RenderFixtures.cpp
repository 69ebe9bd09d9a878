/*
 * Builds small PDF files in memory, renders a page of a PDF on disk with the external pdftoppm
 * program, and measures how far two images agree. pdfOfPages returns bytes while pdftoppm takes a
 * path, so a caller has to save the bytes before rendering them. The resulting image can then go
 * to shareOfMatchingPixels together with another rendering of the same page.
 */
#include "RenderFixtures.h"

#include <QProcess>
#include <QTemporaryDir>

namespace RenderFixtures {

namespace {

QByteArray boxText(const QRectF &box)
{
    return QStringLiteral("[%1 %2 %3 %4]").arg(box.left()).arg(box.top()).arg(box.right()).arg(box.bottom()).toLatin1();
}

const QByteArray content = "1 0 0 rg 40 30 60 40 re f 0 0 1 rg 180 130 40 40 re f 0 0.6 0 rg 45 140 20 25 re f "
                           "0 g 130 40 m 170 40 l 130 90 l f";

} // namespace

QByteArray pdfOfPages(const std::vector<Page> &pages)
{
    // An object's number is its index plus one, so the catalog is 1 and the page tree is 2. The
    // tree's text stays empty until the loop has collected kids.
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>", ""};
    QByteArray kids;
    for (const Page &page : pages) {
        // A page adds three objects in a row: page, contents, annotation. The first page gets 3, 4
        // and 5, the second 6, 7 and 8.
        const int pageNumber = int(objects.size()) + 1;
        kids += QByteArray::number(pageNumber) + " 0 R ";
        QByteArray dictionary = "<< /Type /Page /Parent 2 0 R /MediaBox " + boxText(page.mediaBox);
        if (page.cropBox)
            dictionary += " /CropBox " + boxText(*page.cropBox);
        if (page.rotation)
            dictionary += " /Rotate " + QByteArray::number(page.rotation);
        dictionary += " /Contents " + QByteArray::number(pageNumber + 1) + " 0 R /Annots [" + QByteArray::number(pageNumber + 2)
                      + " 0 R] >>";
        objects << dictionary
                << "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream"
                << "<< /Type /Annot /Subtype /Square /Rect [100 100 150 150] /C [1 0 1] /IC [1 0 1] /F 4 >>";
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(qsizetype(pages.size())) + " >>";
    QByteArray pdf = "%PDF-1.7\n";
    QList<qsizetype> offsets;
    for (qsizetype index = 0; index < objects.size(); ++index) {
        // Taken before the object is appended, so it is the byte position where the object starts,
        // as the xref table needs.
        offsets << pdf.size();
        pdf += QByteArray::number(index + 1) + " 0 obj\n" + objects[index] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // An entry must be exactly 20 bytes: ten digits, a space, five digits, a space, the n, then a
    // space and a newline as the line end.
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

QImage pdftoppm(const QString &pdfPath, int number, double dotsPerInch)
{
    QTemporaryDir folder;
    const QString prefix = folder.filePath(QStringLiteral("page"));
    QProcess process;
    process.start(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-hide-annotations"), QStringLiteral("-cropbox"), QStringLiteral("-r"), QString::number(dotsPerInch),
                   QStringLiteral("-f"), QString::number(number), QStringLiteral("-l"), QString::number(number),
                   QStringLiteral("-singlefile"), QStringLiteral("-png"), pdfPath, prefix});
    // waitForFinished also returns false when the program cannot be started.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    // With -singlefile the name carries no page number, so the output is page.png. It is loaded
    // here, before folder goes out of scope and deletes it.
    return QImage(prefix + QStringLiteral(".png"));
}

double shareOfMatchingPixels(const QImage &a, const QImage &b)
{
    // Two null images have equal sizes, so isNull is what keeps the division at the end from being
    // 0 / 0.
    if (a.size() != b.size() || a.isNull())
        return 0;
    const QImage first = a.convertToFormat(QImage::Format_RGB32);
    const QImage second = b.convertToFormat(QImage::Format_RGB32);
    // Integer division gives 25, so a channel of 200 matches 175 but not 174.
    constexpr int tolerance = 255 / 10;
    qint64 matching = 0;
    for (int y = 0; y < first.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(first.constScanLine(y));
        const auto *other = reinterpret_cast<const QRgb *>(second.constScanLine(y));
        for (int x = 0; x < first.width(); ++x)
            matching += std::abs(qRed(row[x]) - qRed(other[x])) <= tolerance
                        && std::abs(qGreen(row[x]) - qGreen(other[x])) <= tolerance
                        && std::abs(qBlue(row[x]) - qBlue(other[x])) <= tolerance;
    }
    return double(matching) / (qint64(first.width()) * first.height());
}

} // namespace RenderFixtures
