#include "support/SigningFixture.h"
#include "support/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// pdfsig's verdict per signature in file order: true for "Signature is Valid.", false for a
// mismatch or an invalid signature, none where it does not judge (types it does not verify).
QList<std::optional<bool>> pdfsigVerdicts(const QByteArray &report)
{
    QList<std::optional<bool>> verdicts;
    for (const QByteArray &line : report.split('\n')) {
        if (!line.contains("Signature Validation:"))
            continue;
        if (line.contains("Signature is Valid."))
            verdicts.append(true);
        else if (line.contains("Digest Mismatch") || line.contains("Signature is Invalid"))
            verdicts.append(false);
        else
            verdicts.append(std::nullopt);
    }
    return verdicts;
}

// verify's lines cut into one list per signature, its head line first.
QList<QStringList> blocks(const QStringList &lines)
{
    QList<QStringList> signatures;
    for (const QString &line : lines) {
        if (!SigningFixture::verdicts({line}).isEmpty())
            signatures.append({line});
        else if (!signatures.isEmpty() && line.startsWith(u' '))
            signatures.last().append(line);
    }
    return signatures;
}

}

// Real signed files: where pdfsig judges a signature, verify's valid/not-valid agrees. A byte
// range that does not leave out exactly the signature's Contents (the dictionary was changed
// by a later update) is invalid here by design, whatever the digest says.
TEST(SignatureCorpus, VerdictsAgreeWithPdfsig)
{
    const QDir corpus(QStringLiteral(FOLVEX_CORPUS_DIR));
    int compared = 0;
    for (const QString &name : corpus.entryList({u"*.pdf"_qs}, QDir::Files)) {
        QFile file(corpus.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray pdf = file.readAll();
        if (!pdf.contains("/ByteRange"))
            continue;
        const auto report = runTool(u"pdfsig"_qs, {u"{in}"_qs}, pdf);
        if (!report)
            GTEST_SKIP() << "pdfsig is not installed";
        const QList<std::optional<bool>> expected = pdfsigVerdicts(report->output);
        const QList<QStringList> signatures = blocks(SigningFixture::verify(pdf));
        if (signatures.size() != expected.size())
            continue; // unsigned fields, which pdfsig lists without a verdict
        for (qsizetype index = 0; index < signatures.size(); ++index) {
            if (!expected[index])
                continue;
            const QString head = signatures[index].first();
            const bool valid = head.contains(u" valid ");
            const bool anomaly = signatures[index].contains(u"  The byte range does not leave out exactly the signature"_qs);
            if (!(anomaly && !valid))
                EXPECT_EQ(valid, *expected[index]) << name.toStdString() << ": " << head.toStdString();
            ++compared;
        }
    }
    if (compared == 0)
        GTEST_SKIP() << "no signed files in the corpus";
}
