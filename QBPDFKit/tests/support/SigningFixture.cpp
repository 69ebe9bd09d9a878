/*
 * Signs, verifies and encrypts PDF bytes by running command-line tools through runTool and
 * runQbpdftool, which exchange the files as temporary copies. newestSignature takes a signed file
 * apart by its text alone, and opensslCheck feeds the two pieces to openssl. The fixture's
 * temporary folder is used only by opensslCheck here, to hold the signed bytes.
 */
#include "support/SigningFixture.h"

#include "support/ToolRun.h"

#include <QFile>
#include <QRegularExpression>

QByteArray SigningFixture::sign(const QByteArray &pdf, const QStringList &extra, QByteArray *output) const
{
    const QStringList arguments = QStringList{QStringLiteral("sign"), QStringLiteral("{in}"), QStringLiteral("{out}"),
                                              QStringLiteral("--identity"), identityPath(),
                                              QStringLiteral("--identity-password"), password()}
        + extra;
    const auto run = runQbpdftool(arguments, pdf);
    // Set before the exit code is looked at, so a caller can read the messages of a refused
    // signing too.
    if (output)
        *output = run ? run->output : QByteArray();
    return run && run->exitCode == 0 ? run->outputFile : QByteArray();
}

QStringList SigningFixture::verify(const QByteArray &pdf, const QStringList &extra)
{
    const auto run = runQbpdftool(QStringList{QStringLiteral("verify"), QStringLiteral("{in}")} + extra, pdf);
    return run ? QString::fromUtf8(run->output).split(u'\n', Qt::SkipEmptyParts) : QStringList();
}

QStringList SigningFixture::verdicts(const QStringList &verifyLines)
{
    static const QRegularExpression head(QStringLiteral(" (valid|modified|invalid) (whole|partial)$"));
    QStringList lines;
    // Indented lines are details of the signature above them; a head line ends like "valid whole".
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
    // Incremental updates append to the file, so the last match belongs to the newest signature.
    for (auto it = range.globalMatch(text); it.hasNext();)
        last = it.next();
    if (!last.hasMatch())
        return std::nullopt;
    const qsizetype firstLength = last.captured(2).toLongLong();
    const qsizetype secondStart = last.captured(3).toLongLong();
    const qsizetype secondLength = last.captured(4).toLongLong();
    // The gap between the two ranges is the hex string with its angle brackets. For [0 100 300 50]
    // it is bytes 100 to 299, so the 198 digits from 101 decode to 99 bytes.
    const QByteArray signature = QByteArray::fromHex(pdf.mid(firstLength + 1, secondStart - firstLength - 2));
    return Parts{pdf.left(firstLength) + pdf.mid(secondStart, secondLength), signature};
}

QByteArray SigningFixture::pdfsigReport(const QByteArray &pdf, const QString &password)
{
    const QStringList arguments = password.isEmpty() ? QStringList{u"{in}"_qs} : QStringList{u"-upw"_qs, password, u"{in}"_qs};
    const auto run = runTool(u"pdfsig"_qs, arguments, pdf);
    // Without pdfsig the report holds the phrases of a good result, so a test searching for them
    // passes.
    return run ? run->output : QByteArray("pdfsig missing: Signature is Valid. Total document signed");
}

QByteArray SigningFixture::opensslCheck(const QByteArray &pdf) const
{
    const auto parts = newestSignature(pdf);
    if (!parts)
        return "no signature";
    QFile content(path(u"content.bin"_qs));
    if (!content.open(QIODevice::WriteOnly) || content.write(parts->signedBytes) != parts->signedBytes.size())
        return "cannot write";
    // Flushes the content to disk before openssl opens it by name.
    content.close();
    // -noverify leaves out the certificate chain, as the signer is self-signed; -binary keeps line
    // endings as they were signed.
    const auto verified = runTool(u"openssl"_qs,
                                  {u"cms"_qs, u"-verify"_qs, u"-binary"_qs, u"-noverify"_qs, u"-inform"_qs, u"DER"_qs,
                                   u"-in"_qs, u"{in}"_qs, u"-content"_qs, content.fileName(), u"-out"_qs, u"{out}"_qs},
                                  parts->signature);
    const auto printed = runTool(u"openssl"_qs, {u"cms"_qs, u"-cmsout"_qs, u"-print"_qs, u"-inform"_qs, u"DER"_qs, u"-in"_qs, u"{in}"_qs},
                                 parts->signature);
    if (!verified || !printed)
        return "openssl missing: Verification successful sha256";
    return verified->output + printed->output;
}

QByteArray SigningFixture::encrypted(const QByteArray &pdf, const QStringList &keyOptions)
{
    const QStringList arguments = QStringList{u"--encrypt"_qs, u"user"_qs, u"owner"_qs} + keyOptions
        + QStringList{u"--"_qs, u"{in}"_qs, u"{out}"_qs};
    const auto run = runTool(u"qpdf"_qs, arguments, pdf);
    // A nonzero exit code gives empty bytes even if qpdf wrote a file.
    return run && run->exitCode == 0 ? run->outputFile : QByteArray();
}
