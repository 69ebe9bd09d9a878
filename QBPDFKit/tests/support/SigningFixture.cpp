#include "support/SigningFixture.h"

#include "support/ToolRun.h"

#include <QBPDFKit/signatures/QBPDFSigningIdentity.h>

#include <QFile>
#include <QRegularExpression>

SigningFixture::SigningFixture()
{
    const auto identity = QBPDFSigningIdentity::CreateIdentityForNameAndEmail(QStringLiteral("Test Signer"),
                                                                             QStringLiteral("signer@example.org"));
    QFile file(identityPath());
    if (identity && file.open(QIODevice::WriteOnly))
        file.write(identity->pkcs12Data(password()));
}

QByteArray SigningFixture::sign(const QByteArray &pdf, const QStringList &extra, QByteArray *output) const
{
    const QStringList arguments = QStringList{QStringLiteral("sign"), QStringLiteral("{in}"), QStringLiteral("{out}"),
                                              QStringLiteral("--identity"), identityPath(),
                                              QStringLiteral("--identity-password"), password()}
        + extra;
    const auto run = runTool(QStringLiteral(QBPDFTOOL_PATH), arguments, pdf);
    if (output)
        *output = run ? run->output : QByteArray();
    return run && run->exitCode == 0 ? run->outputFile : QByteArray();
}

QStringList SigningFixture::verify(const QByteArray &pdf, const QStringList &extra)
{
    const auto run = runTool(QStringLiteral(QBPDFTOOL_PATH), QStringList{QStringLiteral("verify"), QStringLiteral("{in}")} + extra, pdf);
    return run ? QString::fromUtf8(run->output).split(u'\n', Qt::SkipEmptyParts) : QStringList();
}

QStringList SigningFixture::verdicts(const QStringList &verifyLines)
{
    static const QRegularExpression head(QStringLiteral(" (valid|modified|invalid) (whole|partial)$"));
    QStringList lines;
    for (const QString &line : verifyLines)
        if (!line.startsWith(u' ') && head.match(line).hasMatch())
            lines.append(line);
    return lines;
}

std::optional<SigningFixture::Parts> SigningFixture::newestSignature(const QByteArray &pdf)
{
    static const QRegularExpression range(QStringLiteral("/ByteRange\\s*\\[\\s*(\\d+)\\s+(\\d+)\\s+(\\d+)\\s+(\\d+)\\s*\\]"));
    const QString text = QString::fromLatin1(pdf);
    QRegularExpressionMatch last;
    for (auto it = range.globalMatch(text); it.hasNext();)
        last = it.next();
    if (!last.hasMatch())
        return std::nullopt;
    const qsizetype firstLength = last.captured(2).toLongLong();
    const qsizetype secondStart = last.captured(3).toLongLong();
    const qsizetype secondLength = last.captured(4).toLongLong();
    const QByteArray signature = QByteArray::fromHex(pdf.mid(firstLength + 1, secondStart - firstLength - 2));
    return Parts{pdf.left(firstLength) + pdf.mid(secondStart, secondLength), signature};
}
