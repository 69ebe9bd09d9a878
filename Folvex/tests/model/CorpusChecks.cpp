/*
 * Picks usable files from the test corpus and compares images with some tolerance. The two
 * functions are independent, and both report trouble as an ordinary value, an empty list or a
 * share of 0, so callers have to check for it.
 */
#include "CorpusChecks.h"

#include "support/TestCorpus.h"

#include <QFile>
#include <algorithm>

using namespace Qt::StringLiterals;

// A negative count means no limit; otherwise reading stops once enough files are found, in
// manifest order.
QStringList soundPlainCorpusFiles(int count, const QStringList &excluded)
{
    QFile manifest(TestCorpus::filePath(u"manifest.tsv"_s));
    if (!manifest.open(QIODevice::ReadOnly))
        return {};
    const QStringList header = QString::fromUtf8(manifest.readLine()).trimmed().split(u'\t');
    const qsizetype file = header.indexOf(u"file"_s), encrypted = header.indexOf(u"encrypted"_s),
                    check = header.indexOf(u"qpdf_check"_s), features = header.indexOf(u"features"_s);
    QStringList files;
    while (!manifest.atEnd() && (count < 0 || files.size() < count)) {
        const QStringList row = QString::fromUtf8(manifest.readLine()).trimmed().split(u'\t');
        // Exclusions are prefixes: "form" would also rule out "forms".
        const auto hasExcluded = [&](const QString &feature) {
            return std::any_of(excluded.cbegin(), excluded.cend(),
                               [&feature](const QString &prefix) { return feature.startsWith(prefix); });
        };
        const QStringList listed = row.value(features).split(u',', Qt::SkipEmptyParts);
        // The size check comes first because it protects the indexing after it from blank or short
        // rows.
        if (row.size() == header.size() && row[encrypted] == u"n" && row[check] == u"ok"
            && std::none_of(listed.cbegin(), listed.cend(), hasExcluded))
            files << TestCorpus::filePath(row[file]);
    }
    return files;
}

double shareOfMatchingPixels(const QImage &a, const QImage &b)
{
    // Two null images have equal sizes, so they need their own test, which also keeps the division
    // below from being by zero.
    if (a.size() != b.size() || a.isNull())
        return 0;
    const QImage first = a.convertToFormat(QImage::Format_RGB32);
    const QImage second = b.convertToFormat(QImage::Format_RGB32);
    qint64 matching = 0;
    for (int y = 0; y < first.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(first.constScanLine(y));
        const auto *other = reinterpret_cast<const QRgb *>(second.constScanLine(y));
        // Each colour channel may differ by up to 25: 100 matches 125 but not 126. Alpha is
        // ignored.
        for (int x = 0; x < first.width(); ++x)
            matching += std::abs(qRed(row[x]) - qRed(other[x])) <= 25 && std::abs(qGreen(row[x]) - qGreen(other[x])) <= 25
                        && std::abs(qBlue(row[x]) - qBlue(other[x])) <= 25;
    }
    return double(matching) / (qint64(first.width()) * first.height());
}
