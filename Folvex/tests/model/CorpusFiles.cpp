/*
 * Picks usable test files from the corpus by reading its tab-separated manifest, finding the
 * columns by their header names so that their order doesn't matter.
 */
#include "CorpusFiles.h"

#include "support/TestCorpus.h"

#include <QFile>

using namespace Qt::StringLiterals;

QStringList soundPlainCorpusFiles(int count)
{
    QFile manifest(TestCorpus::filePath(u"manifest.tsv"_s));
    if (!manifest.open(QIODevice::ReadOnly))
        return {};
    const QStringList header = QString::fromUtf8(manifest.readLine()).trimmed().split(u'\t');
    const qsizetype file = header.indexOf(u"file"_s), encrypted = header.indexOf(u"encrypted"_s),
                    check = header.indexOf(u"qpdf_check"_s);
    QStringList files;
    while (!manifest.atEnd() && (count < 0 || files.size() < count)) {
        const QStringList row = QString::fromUtf8(manifest.readLine()).trimmed().split(u'\t');
        // The size test comes first so that a short or blank row is skipped before it is indexed.
        if (row.size() == header.size() && row[encrypted] == u"n" && row[check] == u"ok")
            files << TestCorpus::filePath(row[file]);
    }
    return files;
}
