#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/signatures/SigningIdentity.h>
#include <QBPDFKit/support/QBPDFException.h>
#include "security/Crypto.h"
#include "support/LogCapture.h"
#include "support/PdfBuilder.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <latch>
#include <link.h>
#include <thread>
#include <vector>

// The engine loads OpenSSL when it first needs it, and this program, unlike the main suite,
// does not link it. Each check runs in a fresh process of its own (a death test re-running this
// program), so that no earlier test has loaded the library, and reports through its exit code.
namespace {

const QByteArray kContent = "BT /F1 24 Tf 72 600 Td (Folvex secret) Tj ET";

QByteArray plainFile()
{
    PdfBuilder pdf = PdfBuilder::withPages({PdfBuilder::Page{612, 792, kContent}});
    pdf.setTrailer("/Root 1 0 R /ID [<00112233445566778899AABBCCDDEEFF> <00112233445566778899AABBCCDDEEFF>]");
    return pdf.build();
}

// The plain file under AES-128 with the user password "u"; nothing without qpdf.
std::optional<QByteArray> encryptedFile()
{
    const std::optional<ToolRun> run = runTool(QStringLiteral("qpdf"),
        {"--encrypt", "u", "o", "128", "--use-aes=y", "--", "{in}", "{out}"}, plainFile());
    if (!run || run->exitCode != 0)
        return std::nullopt;
    return run->outputFile;
}

bool cryptoLoaded()
{
    return dl_iterate_phdr([](dl_phdr_info *info, size_t, void *) {
        return std::strstr(info->dlpi_name, "/libcrypto.so") ? 1 : 0;
    }, nullptr) != 0;
}

QByteArray firstPageContent(const std::shared_ptr<QBPDFDocument> &document)
{
    if (!document || document->pages().isEmpty())
        return {};
    const auto contents = document->pages().first()->pageDictionary()->object(QStringLiteral("Contents"));
    const auto stream = std::dynamic_pointer_cast<QBPDFObjectStream>(contents ? contents->resolvedObject() : nullptr);
    return stream ? stream->decodedData()->data() : QByteArray();
}

// Ends the process: 0 when `ok`, else 1 after saying what failed.
[[noreturn]] void finish(bool ok, const char *failure)
{
    if (!ok)
        std::fprintf(stderr, "%s\n", failure);
    std::fflush(stderr);
    std::_Exit(ok ? 0 : 1);
}

void openPlainThenDecrypt(const QByteArray &encrypted)
{
    if (cryptoLoaded())
        finish(false, "libcrypto was loaded before the test");
    if (firstPageContent(QBPDFDocument::initWithData(plainFile())) != kContent)
        finish(false, "the plain file did not open");
    if (cryptoLoaded())
        finish(false, "opening and reading a plain file loaded libcrypto");
    const auto document = QBPDFDocument::initWithData(encrypted);
    if (!document || !document->isLocked() || !document->unlockWithPassword(QStringLiteral("u")))
        finish(false, "the encrypted file did not open with its password");
    finish(cryptoLoaded() && firstPageContent(document) == kContent, "decrypting did not load libcrypto or went wrong");
}

// Threads that all make their first calls at once each get the library's own answers.
void raceToTheFirstCall()
{
    if (cryptoLoaded())
        finish(false, "libcrypto was loaded before the test");
    const QByteArray key(16, '\x2b');
    const QByteArray vector(16, '\x01');
    const QByteArray plain = QByteArrayLiteral("sixteen byte blk");
    constexpr int threads = 8;
    std::latch start(threads);
    std::vector<QByteArray> results(threads);
    {
        std::vector<std::jthread> workers;
        for (int index = 0; index < threads; ++index) {
            workers.emplace_back([&, index] {
                start.arrive_and_wait();
                const QByteArray encrypted = qbpdf::aesEncryptCBC(key, vector, plain);
                results[index] = qbpdf::sha256("abc").toHex() + ' ' + qbpdf::md5("abc").toHex() + ' '
                                 + qbpdf::aesDecryptCBC(key, vector, encrypted) + ' '
                                 + QByteArray::number(qbpdf::randomBytes(24).size());
            });
        }
    }
    for (const QByteArray &result : results) {
        if (result != "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad "
                      "900150983cd24fb0d6963f7d28e17f72 sixteen byte blk 24")
            finish(false, result.constData());
    }
    finish(cryptoLoaded(), "libcrypto was not loaded");
}

// With a libcrypto that cannot be loaded, an encrypted file opens locked and refuses every
// password, and the log says why; no signing identity can be made, for the same reason, and
// digests throw it.
void withoutTheLibrary(const QByteArray &encrypted)
{
    const LogCapture log;
    const auto document = QBPDFDocument::initWithData(encrypted);
    if (!document || !document->isLocked() || document->unlockWithPassword(QStringLiteral("u")))
        finish(false, "the encrypted file did not stay locked");
    const QStringList lines = log.lines().filter(QStringLiteral("The OpenSSL libraries cannot be loaded: "));
    if (lines.size() != 1 || !lines.first().contains(QStringLiteral("libcrypto.so")))
        finish(false, qPrintable(log.lines().join(u'\n')));
    QString error;
    if (qbpdf::SigningIdentity::CreateIdentityForNameAndEmail(QStringLiteral("Signer"), {}, &error) || error != lines.first())
        finish(false, qPrintable(QStringLiteral("identity: ") + error));
    try {
        qbpdf::sha256("abc");
    } catch (const qbpdf::FolvexLogicError &failure) {
        finish(failure.reason() == lines.first(), qPrintable(failure.reason()));
    }
    finish(false, "a digest did not throw");
}

} // namespace

TEST(OpenSSLOnFirstUse, OpeningAPlainFileLeavesItUnloadedAndDecryptingLoadsIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::optional<QByteArray> encrypted = encryptedFile();
    if (!encrypted)
        GTEST_SKIP() << "qpdf is not installed";
    EXPECT_EXIT(openPlainThenDecrypt(*encrypted), testing::ExitedWithCode(0), "");
}

TEST(OpenSSLOnFirstUse, ThreadsRacingToTheFirstCallAllGetTheLibrarysResults)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(raceToTheFirstCall(), testing::ExitedWithCode(0), "");
}

TEST(OpenSSLOnFirstUse, ALibraryThatCannotBeLoadedLeavesEncryptedFilesLockedAndIdentitiesUnmadeWithTheReason)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::optional<QByteArray> encrypted = encryptedFile();
    if (!encrypted)
        GTEST_SKIP() << "qpdf is not installed";
    // The process re-run for the check finds a file that is no library first.
    QTemporaryDir folder;
    QFile bogus(folder.filePath(QStringLiteral("libcrypto.so.3")));
    ASSERT_TRUE(bogus.open(QIODevice::WriteOnly) && bogus.write("not a library") > 0);
    bogus.close();
    const QByteArray previous = qgetenv("LD_LIBRARY_PATH");
    qputenv("LD_LIBRARY_PATH", QFile::encodeName(folder.path()));
    EXPECT_EXIT(withoutTheLibrary(*encrypted), testing::ExitedWithCode(0), "");
    qputenv("LD_LIBRARY_PATH", previous);
}
