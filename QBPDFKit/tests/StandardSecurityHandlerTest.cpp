/*
 * Exercises password handling for encrypted PDF files: opening them as user or owner, reading
 * permissions, decrypting data and writing new Encrypt dictionaries. A table of values from files
 * made by qpdf feeds valuesOf, whose result handlerFor hands to a handler together with the
 * document ID; unlocking comes after that. Tests that set new passwords go the other way: the
 * handler's dictionary is evaluated by a second, fresh handler, or written into a small file that
 * qpdf and pdfinfo open. Smaller tests cover password preparation, Windows-1252 text, RC4 and
 * damaged or unsupported dictionaries.
 */
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/support/QBPDFException.h>
#include "security/Crypto.h"
#include "security/StandardSecurityHandler.h"
#include "security/Windows1252.h"
#include "support/LogCapture.h"
#include "support/PdfBuilder.h"
#include "support/ToolRun.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <array>

namespace {

// Files encrypted by qpdf 11 (owner password "o"; also 128-bit RC4 with V 4 and files with clear
// metadata) from one page whose content stream, object
// 4 0, is kContent; the values are taken from those files, the key from --show-encryption-key,
// the permissions (print, print-high, modify, copy, annotate, fill-forms, extract, assemble)
// from --show-encryption.
struct QpdfFile
{
    // The key by which qpdfFile finds a row, also shown in the trace of a failing check.
    const char *name;
    // UTF-8. When it is empty, the file opens during evaluation, without any unlock call.
    const char *userPassword;
    qint64 V;
    qint64 R;
    qint64 length;
    // Signed, as the number is written in the file; the handler works with the same bits unsigned,
    // so -4 is compared as 0xFFFFFFFC.
    qint32 P;
    // The method of the StdCF crypt filter. Empty for the V 1 and V 2 rows, which get no crypt
    // filters at all.
    const char *method;
    // This and the values down to encryptedContent, apart from the empty ones, are hex text and
    // have to go through QByteArray::fromHex before use.
    const char *O;
    const char *U;
    const char *OE;
    const char *UE;
    const char *Perms;
    const char *id;
    const char *key;
    // The 26 bytes of kContent as encrypted for object 4 0. RC4 keeps the length at 26; AES puts a
    // 16 byte vector in front and pads to whole blocks, which gives 16 + 32 = 48 bytes.
    const char *encryptedContent;
    // Eight digits in the order that userPermissions() below writes them, since the two are
    // compared as text.
    const char *permissions;
    // What encryptionType() has to answer. The row with V 4 and method V2 expects 9999, not the 4
    // of the V 2 rows that also use RC4 with 128 bits.
    quint32 encryptionType;
    bool clearMetadata = false; // EncryptMetadata false
};

const QByteArray kContent = "0 0 1 rg 20 20 100 50 re f";

// Rows named with -e at the end have an empty user password, -nfc has one with accented letters,
// and -cm has clear metadata. Content, keys and dictionary values of a row belong together:
// changing one of them breaks the match with the others.
const QpdfFile kQpdfFiles[] = {
    {"rc4-40", "u", 1, 2, 40, -24, "", "853fee3f6550fc3bc212797eaed99cc9be53347583a738e25fdfb1242bf93366", "ceab782aad6aea5ce8733dd911a4bd0aa8b0acb9d751bba17c11a65c29829a56", "", "", "", "00112233445566778899aabbccddeeff", "401250bd75", "42bd68c5349f172635c9e03740fc77eb917a19e06f7c5cddf0a9", "00101101", 1},
    {"rc4-128", "u", 2, 3, 128, -3372, "", "2a2f0a1990192c60114730bdcd39f37828a53c89a340dd473c85299dc5258e1c", "8b953049c091eeb59849fea8565e02cb0122456a91bae5134273a6db134c87c4", "", "", "", "00112233445566778899aabbccddeeff", "9d9cd1a43164433f95969dc7bef83956", "a347e3e0f23ed247f3e07eb5c51f478b741c57d1f12ea1aeea90", "10010010", 4},
    {"aes-128", "u", 4, 4, 128, -20, "AESV2", "2a2f0a1990192c60114730bdcd39f37828a53c89a340dd473c85299dc5258e1c", "de893cae9455b74a1a3e696086d445070122456a91bae5134273a6db134c87c4", "", "", "", "00112233445566778899aabbccddeeff", "7a9d5bcc1f5409148853f34270453d23", "a7c95ab005388c1f75cd654032e05d543dd325d9917bdc65d02bacccc228d910d3e2d676a5699a9649f9196f3b2de363", "11101111", 2},
    {"aes-256-r5", "u", 5, 5, 256, -2056, "AESV3", "4e73bfa173cdef00786b9d98f2ed6a05100092fb95e96be3b10c7f73f8c72a17377657d58165942590bbeff15e15828d", "7ddfef364323769fa97bf2da91c26119e3cff85933b2ef5d26f8458b4dba913cb271040cb2f806c8245de8ecb5e95682", "acaee79edecb3103e7bdc5d23827aa5948452e54769d4369a74026cf3fbe5fe7", "38f8eaec6a54ba1ee481d6d286de1790cbb28574d47ad7643b4a54fb20c0cf0a", "2c30d0027435bcbd7737af691e831e09", "00112233445566778899aabbccddeeff", "a3036d1c2c6ce2de926db883f348cfadd5b88dfec50090bba72ba969a841b08a", "962999e956bd660f0ed3ff555a3eec615c42e717e2c3025327287dde684fad0198e6c1d3c600b173c8497cdf0f187ea3", "00111111", 3},
    {"aes-256-r6", "u", 5, 6, 256, -44, "AESV3", "3e7c2f9e1809da7784a7aa3c75a5cf2b3e12585b37d668e2ba97e72872b85ffca6560752e6539f93d679a730bd201f7c", "12ead10cf05d19e12bc808d3633fb0142fb291b10fa1896f69f8d9cdbc6ae0b9c3982b824c2e3e65ee662197566e5cdc", "97c97b9c13e3482401c2dc5fbf08e49c265e88e6dbbcfa0b12a78afd7d31fc6e", "c0ea84bbab69c632f60c7c6548ebac4344a5ba846a8676c397f1c803dd352382", "d7485c1ae64687286f7d3b2548aee66b", "00112233445566778899aabbccddeeff", "9f4e7b84ba3f7927ef4cf7ff79cee03cf15bd5a4447bd961a7c03424580c1261", "e9ebb0d844844b31254b8c376996c1ed0d131ded2f6345f0825d612e897889bed0deab185038b349be2f2512073c5432", "11010111", 6},
    {"rc4-40-e", "", 1, 2, 40, -4, "", "d8a81f2f756b03f0e776376607dc67c098531ac3e51f6e5cf0fc1473b1ce0975", "d4f99456749ac0fe7664b8f2513d508598701b4204ef8d2f9206ddfe52ccccac", "", "", "", "00112233445566778899aabbccddeeff", "c727987e8d", "46fd7fa9ef8fe17cb8ee27518f35e1dd0fbc8b5cb3c89831e4e3", "11111111", 1},
    {"rc4-128-e", "", 2, 3, 128, -4, "", "77b8fb098022d3ab34237ea5643c08710ea5123fc5f88bf993a68cca5f12b40f", "217a5274f4997a9a14068dc1a7a60fb30122456a91bae5134273a6db134c87c4", "", "", "", "00112233445566778899aabbccddeeff", "10116190f64f022f8c2c9918cd8ce382", "bc26db0ea219d04f96080642004f083cc076618eda2ef8d8cc3c", "11111111", 4},
    {"aes-128-e", "", 4, 4, 128, -4, "AESV2", "77b8fb098022d3ab34237ea5643c08710ea5123fc5f88bf993a68cca5f12b40f", "217a5274f4997a9a14068dc1a7a60fb30122456a91bae5134273a6db134c87c4", "", "", "", "00112233445566778899aabbccddeeff", "10116190f64f022f8c2c9918cd8ce382", "efe0a5be9db50d986164ac7374c0b679430696ad6a5d4fa16df5de405a677c5b9369bf2036d892416d78e643cd8629f5", "11111111", 2},
    {"aes-256-r5-e", "", 5, 5, 256, -4, "AESV3", "ab1359152439680a21042dea126c1c4db457a5408b2105225a14b6a5652b7390c83adac6d9d088eccde7cbe60c7f3d37", "40b039dbd33906b2a5d2d8eb5440aa60e632c7b2cd622d473da8635d191895cb57a0d2d52fb3fd8031f7a18d07f1815e", "1b09e67952e2e2b438fcb2a317db10956425e49f86c6b13d234f71f91efd36c7", "3b110f3ac0364e4cb05d7bc242be8227d80aeecae99f0f8d37e0562f1c4209f2", "ef3e2e8bce8f3b9b32f55b5775dbd2c5", "00112233445566778899aabbccddeeff", "0b5d3f25dbb31aebe81aec7e65ad6ea9e8ca2c96f1d61b604cfdbc280401bdd2", "dfd181e873e3f945891e70ba21a1f7bcffd43ac16d5076fbc32d75e7a8a4f30d5ae23b344d76bc1888a9c08d7828a397", "11111111", 3},
    {"aes-256-r6-e", "", 5, 6, 256, -4, "AESV3", "01890948833c2ed0403c3db0767541437282acdb489b526203ac9c0da4ceb72f1289160bc5908a12c4e4549562903582", "92b605c43df24ae71c374f63a49516d0d031e2d600cdcef21ad9014236305b895b8717e8330b645a672ad3e16b1232eb", "05db2dec3a0ab0e5fa85ceab95f1a498aab7028483baba521a775670e9993c09", "0be4690eabfcab7f382bbde15db9ce1fdab562f46e590f14e1f837f3c97beff0", "f501cf1b91468708dd8092c9006dd4a6", "00112233445566778899aabbccddeeff", "44717ecedb47f8cb6ae8fab5928474d74718f1d5f0d0390fe9d31e141527b811", "7be8d3b093ae0128b5bb9e30949f33d73fb5ddd36c130f2c7bffffc484408f024d779fdc2a69135257e95344d1fe7b65", "11111111", 6},
    {"aes-256-r6-nfc", "\u00e9t\u00e9", 5, 6, 256, -4, "AESV3", "99110ee02b52de5f7af7e8d9598a1abda4c56663ec0f740d9b679159745f0436ad3fc6580eabeff05e464ef882786daa", "422984c10fc6ff7e254cfcf3da63d1c09a3cf3b35b7d6fb270cfc5dba1bda83f9355aff72078ed355dabac7f959dfdd1", "23cfcab3e9fb1f85faa9aae7ccb527f80565d83fc16fc9b5e72c1ff284c14114", "fc9a68c0d9b5716dfa2450cc5c50816005b80b38fab675f7936078ea650e8736", "22eae3a30592bb6d060760c828104784", "00112233445566778899aabbccddeeff", "645f9bdc01541b3b4b5a44a3e7a84dc7a4658d8783815a0e1db514b55067bf75", "c41e43a06c54a2cfa246bcaf20069ecbfeff1774732595285cd69c708d1bf2361f594a39d39554753af940a1deb721f2", "11111111", 6},
    {"rc4-128-v4", "u", 4, 4, 128, -4, "V2", "2a2f0a1990192c60114730bdcd39f37828a53c89a340dd473c85299dc5258e1c", "a56e12c35cb0079c5e50ffe3e77a22810122456a91bae5134273a6db134c87c4", "", "", "", "00112233445566778899aabbccddeeff", "fd874bcd8ed3352c82de41ed275fa69c", "3b7bce3177bac2ec029e0e4944ba467cbb837c3915cfd8b6f145", "11111111", 9999},
    {"aes-128-cm", "u", 4, 4, 128, -4, "AESV2", "2a2f0a1990192c60114730bdcd39f37828a53c89a340dd473c85299dc5258e1c", "c99a7f9094fb06e00429bcfea327281c0122456a91bae5134273a6db134c87c4", "", "", "", "00112233445566778899aabbccddeeff", "16e455a18a666fd6650cef75ee83fcab", "7dbdc665b9aba4f8840df131de623322bc0ac1e88080b39fda0b999bfe0e99ac90ade3a96913bedbc07f10f906090e56", "11111111", 2, true},
    {"aes-256-r6-cm", "u", 5, 6, 256, -4, "AESV3", "3b6573f8b5b4e85a9ef3e7abf3ed9b85ddf502780f8d708439abad398a88b7b73883ff9e6bdb509dcfdf58c3e1293e41", "f84ce8b34cd1d0fdfa955976c97eede1f48afe8d33e05aa83a4d7e38be13bfe4b397a8193d95b1227a6248a5035a5f28", "f60fe0052c52e1343877ff80a6658d4c49ee3270ff7ea484b1c594f54261fd21", "01521eef29668cc9fca2f60f2c5147f8b73981a22c5a8fdc3fb9c256b343333b", "ffa1fc754525ea75173d50d4900c241e", "00112233445566778899aabbccddeeff", "d1bceb597765ff95e68d6a4adb772243060f42f8ec657b28a3ceebfb6187ff99", "22faedda0b536b902324707dd84b46adc91be75d99ee3d0166b84624673f1678e166bc35278476f498becc42fbea5667", "11111111", 6, true},
};

// Builds what reading the file's Encrypt dictionary would give, so that the handler can be tested
// without parsing a whole document.
qbpdf::EncryptDictionaryValues valuesOf(const QpdfFile &file)
{
    qbpdf::EncryptDictionaryValues values;
    values.filter = "Standard";
    values.V = file.V;
    values.R = file.R;
    values.length = file.length;
    // The cast keeps the bit pattern: -20 becomes 0xFFFFFFEC.
    values.P = quint32(file.P);
    values.O = QByteArray::fromHex(file.O);
    values.U = QByteArray::fromHex(file.U);
    values.OE = QByteArray::fromHex(file.OE);
    values.UE = QByteArray::fromHex(file.UE);
    values.Perms = QByteArray::fromHex(file.Perms);
    // Otherwise the value stays unset, as for a dictionary without the entry; absent and true are
    // kept apart.
    if (file.clearMetadata)
        values.encryptMetadata = false;
    // Strings and streams both name the one filter StdCF. Both names are needed: without either of
    // them the handler refuses the dictionary, as UnsupportedHandlersCannotBeUnlocked shows.
    if (*file.method) {
        values.hasCF = true;
        values.cryptFilters["StdCF"] = {file.method, std::nullopt, "DocOpen"};
        values.strF = "StdCF";
        values.stmF = "StdCF";
    }
    return values;
}

// Returns a reference into the static table, so callers may keep it. An unknown name throws, which
// makes a misspelt row fail the test instead of testing nothing.
const QpdfFile &qpdfFile(const char *name)
{
    for (const QpdfFile &file : kQpdfFiles) {
        if (qstrcmp(file.name, name) == 0)
            return file;
    }
    throw std::logic_error(name);
}

// The ID has to be set before the evaluation, because evaluating already tries the empty password,
// and up to revision 4 the ID goes into the key. In the other order the files without a user
// password would stay locked at those revisions.
qbpdf::StandardSecurityHandler handlerFor(const QpdfFile &file)
{
    qbpdf::StandardSecurityHandler handler;
    handler.setDocumentID(QByteArray::fromHex(file.id));
    handler.evaluateEncryptDictionary(valuesOf(file));
    return handler;
}

// Asks for what a user may do, whoever opened the file, and writes one digit per answer. For P =
// -3372, which is 0xFFFFF2D4, the bits 4, 16 and 512 are set and 8, 32, 256, 1024 and 2048 are
// clear: print, copy and extract, hence "10010010".
QByteArray userPermissions(const qbpdf::StandardSecurityHandler &handler)
{
    const QBPDFPermissions user = handler.userPermissions();
    const std::array<bool, 8> answers = {user.canPrint(),   user.canPrintFullResolution(), user.canModify(),
                                         user.canCopy(),    user.canModifyAnnotations(),   user.canFillForm(),
                                         user.canExtract(), user.canAssembleDocument()};
    QByteArray out;
    for (const bool answer : answers)
        out += answer ? '1' : '0';
    return out;
}

using Result = qbpdf::StandardSecurityHandler::UnlockResult;

} // namespace

TEST(StandardSecurityHandler, UnlocksQpdfFilesWithTheirKeys)
{
    // Each file is opened twice by separate handlers, since a handler that was opened as user can
    // no longer show what the owner password does to a locked one.
    for (const QpdfFile &file : kQpdfFiles) {
        SCOPED_TRACE(file.name);
        const QByteArray key = QByteArray::fromHex(file.key);
        const QString user = QString::fromUtf8(file.userPassword);

        qbpdf::StandardSecurityHandler asUser = handlerFor(file);
        if (user.isEmpty()) {
            // No unlock call has been made yet: the empty user password was found during
            // evaluation. At that point the handler reports that an owner exists, but not that it
            // was opened as one.
            EXPECT_FALSE(asUser.isLocked());
            EXPECT_TRUE(asUser.encryptedNoPassword());
            EXPECT_TRUE(asUser.hasOwner());
            EXPECT_FALSE(asUser.isOwner());
        } else {
            EXPECT_TRUE(asUser.isLocked());
            EXPECT_TRUE(asUser.encryptKey().isEmpty());
            // A refused password must leave no trace. The key stays empty and the handler locked,
            // so that another password can be tried on the same handler.
            EXPECT_EQ(asUser.unlockWithPassword(QStringLiteral("wrong")), Result::Refused);
            EXPECT_TRUE(asUser.encryptKey().isEmpty());
            EXPECT_TRUE(asUser.isLocked());
            EXPECT_EQ(asUser.unlockWithPassword(user), Result::Unlocked);
            EXPECT_FALSE(asUser.isLocked());
            EXPECT_FALSE(asUser.isOwner());
            EXPECT_EQ(asUser.hasOwner(), file.R <= 4); // revisions 5 and 6 only learn of an owner from its password
        }
        EXPECT_EQ(asUser.encryptKey().toHex(), key.toHex());
        EXPECT_EQ(asUser.encryptionStatus(), QBPDFEncryptionStatusDecryptOnRead);
        // The object number matters here: with RC4 and 128-bit AES the key for the data is derived
        // from the file key and the object's number and generation, so any other number would give
        // garbage.
        EXPECT_EQ(asUser.decryptData(QByteArray::fromHex(file.encryptedContent), 4, 0), kContent);
        EXPECT_EQ(userPermissions(asUser), QByteArray(file.permissions));
        EXPECT_EQ(asUser.accessPermissions(), quint32(file.P));
        EXPECT_EQ(asUser.encryptionType(), file.encryptionType);

        // The owner password opens a locked file, and turns an open one into owner mode.
        qbpdf::StandardSecurityHandler asOwner = handlerFor(file);
        // AlreadyOpen still has an effect: the handler that the empty password had opened as user
        // becomes an owner's.
        EXPECT_EQ(asOwner.unlockWithPassword(QStringLiteral("o")), user.isEmpty() ? Result::AlreadyOpen : Result::Unlocked);
        EXPECT_TRUE(asOwner.isOwner());
        EXPECT_EQ(asOwner.encryptKey().toHex(), key.toHex());
        // The owner is not bound by P, yet the user's permissions must stay readable, since a
        // later save has to write them again.
        EXPECT_EQ(asOwner.accessPermissions(), qbpdf::StandardSecurityHandler::kAllPermissions);
        EXPECT_EQ(asOwner.userAccessPermissions(), quint32(file.P));
    }
}

// The row's password is spelled with the single character U+00E9. Here each é comes as a plain e
// followed by the combining accent U+0301, which is other bytes in UTF-8, so the file opens only
// if both spellings are brought to one form before hashing.
TEST(StandardSecurityHandler, Revision6PasswordsAreNormalised)
{
    qbpdf::StandardSecurityHandler handler = handlerFor(qpdfFile("aes-256-r6-nfc"));
    EXPECT_EQ(handler.unlockWithPassword(QStringLiteral("e\u0301te\u0301")), Result::Unlocked); // decomposed form
    EXPECT_EQ(handler.encryptKey().toHex(), QByteArray(qpdfFile("aes-256-r6-nfc").key));
}

// Revisions 5 and 6 store a second copy of the permissions in Perms, encrypted with the file key.
// The password "u" is the right one, so the copy can be decrypted, but it disagrees with P and the
// password is refused all the same.
TEST(StandardSecurityHandler, PermsMismatchLeavesTheDocumentLocked)
{
    for (const char *name : {"aes-256-r5", "aes-256-r6"}) {
        SCOPED_TRACE(name);
        qbpdf::EncryptDictionaryValues values = valuesOf(qpdfFile(name));
        values.P = qbpdf::StandardSecurityHandler::kAllPermissions; // P raised behind Perms' back
        qbpdf::StandardSecurityHandler handler;
        handler.evaluateEncryptDictionary(values);
        // Set up after the evaluation, so that only lines logged while unlocking are compared.
        LogCapture capture;
        EXPECT_EQ(handler.unlockWithPassword(QStringLiteral("u")), Result::Refused);
        EXPECT_EQ(capture.lines(), QStringList{QStringLiteral("Encrypted and decrypted PDF document permissions do not match.")});
        EXPECT_TRUE(handler.isLocked());
        EXPECT_TRUE(handler.encryptKey().isEmpty());
        // The attempt ends in a state of its own: locked and without a key, as after a wrong
        // password, but with decryption counted as past, the status plain and no user permissions
        // left.
        EXPECT_TRUE(handler.pastDecryption());
        EXPECT_EQ(handler.encryptionStatus(), QBPDFEncryptionStatusPlain);
        EXPECT_EQ(handler.userAccessPermissions(), 0u);
    }
}

// Damaged values are never read past their end; without a whole U no password can match.
TEST(StandardSecurityHandler, ShortPasswordValuesAreSafe)
{
    using Field = QByteArray qbpdf::EncryptDictionaryValues::*;
    // One row for each layout of the values: O and U have 32 bytes up to revision 4 and 48 from
    // revision 5 on, where OE and UE with 32 bytes and Perms with 16 are added. The last row would
    // open with an empty password if its values were whole.
    for (const char *name : {"rc4-40", "aes-128", "aes-256-r5", "aes-256-r6-e"}) {
        for (const Field field : {&qbpdf::EncryptDictionaryValues::O, &qbpdf::EncryptDictionaryValues::U,
                                  &qbpdf::EncryptDictionaryValues::OE, &qbpdf::EncryptDictionaryValues::UE,
                                  &qbpdf::EncryptDictionaryValues::Perms}) {
            // Nothing at all, and one byte less than each whole size: 16 for Perms, 32 for OE, UE
            // and the older O and U, 48 for the newer ones.
            for (const qsizetype length : {0, 15, 31, 47}) {
                qbpdf::EncryptDictionaryValues values = valuesOf(qpdfFile(name));
                // A value that is already this short would not be changed, and the file would
                // simply open. Perms with its 16 bytes is thus tested at 0 and 15 only, and OE of
                // an RC4 file not at all.
                if ((values.*field).size() <= length)
                    continue;
                (values.*field).truncate(length);
                SCOPED_TRACE(testing::Message() << name << " length " << length);
                qbpdf::StandardSecurityHandler handler;
                const bool opened = handler.evaluateEncryptDictionary(values);
                // The owner password is tried only if the user password was refused; one success
                // is enough to make this false.
                const bool refused = handler.unlockWithPassword(QStringLiteral("u")) == Result::Refused
                    && handler.unlockWithPassword(QStringLiteral("o")) == Result::Refused;
                // Only a damaged U has an outcome that holds for all four rows. For the other
                // values the calls above just have to return, whatever they answer.
                if (field == &qbpdf::EncryptDictionaryValues::U) {
                    EXPECT_FALSE(opened);
                    EXPECT_TRUE(refused);
                }
            }
        }
    }
}

TEST(StandardSecurityHandler, UnsupportedHandlersCannotBeUnlocked)
{
    struct Case
    {
        const char *what;
        // Applied to the values of a file that opens with an empty password, so a refusal can come
        // from this one change only.
        std::function<void(qbpdf::EncryptDictionaryValues &)> change;
        // The expected log in full and in order. A missing or unknown crypt filter logs its own
        // reason first and the general refusal after it.
        QStringList lines;
    };
    // %1 is the application, %2 the filter and %3 the V entry, not the revision: with V changed to
    // 3 the line ends in 3 although R is still 4.
    const QString refusal = QStringLiteral("%1 does not support the %2-%3 security handler. Mail SupportEmail with a feature request.");
    const QString app = QCoreApplication::applicationName();
    const Case cases[] = {
        {"other filter", [](auto &v) { v.filter = "Acme"; }, {refusal.arg(app, "Acme", "4")}},
        {"V 3", [](auto &v) { v.V = 3; }, {refusal.arg(app, "Standard", "3")}},
        {"no StrF", [](auto &v) { v.strF.reset(); },
         {QStringLiteral("Empty string filter in encryption dictionary not supported"), refusal.arg(app, "Standard", "4")}},
        {"no StmF", [](auto &v) { v.stmF.reset(); },
         {QStringLiteral("Empty stream filter in encryption dictionary not supported"), refusal.arg(app, "Standard", "4")}},
        {"method None", [](auto &v) { v.cryptFilters["StdCF"].method = "None"; },
         {QStringLiteral("Crypt filter methods other than V2, V3, AESV2, and AESV3 not supported"), refusal.arg(app, "Standard", "4")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        qbpdf::EncryptDictionaryValues values = valuesOf(qpdfFile("aes-128-e"));
        c.change(values);
        LogCapture capture;
        qbpdf::StandardSecurityHandler handler;
        EXPECT_FALSE(handler.evaluateEncryptDictionary(values));
        EXPECT_EQ(capture.lines(), c.lines);
        EXPECT_FALSE(handler.canUnlock());
        EXPECT_TRUE(handler.isLocked());
        // The null password would have opened the unchanged file, so it is the one that shows the
        // refusal best.
        EXPECT_EQ(handler.unlockWithPassword(QString()), Result::Refused);
    }
}

TEST(StandardSecurityHandler, AESDataEdges)
{
    qbpdf::StandardSecurityHandler handler = handlerFor(qpdfFile("aes-128-e"));
    // Empty data is valid and stays empty, while data shorter than the 16 byte vector cannot be
    // decrypted and gives no value. Callers have to tell the two apart.
    EXPECT_EQ(handler.decryptData(QByteArray(), 1, 0), QByteArray());
    EXPECT_EQ(handler.decryptData(QByteArray(15, 'x'), 1, 0), std::nullopt);
    EXPECT_EQ(handler.decryptData(QByteArray(16, 'x'), 1, 0), QByteArray()); // a vector alone decrypts to nothing
    for (const QByteArray &plain : {QByteArray(), QByteArray("abc"), QByteArray(16, 'z')}) {
        const QByteArray encrypted = handler.encryptData(plain, 7, 2);
        // 16 bytes of vector, then the text with 1 to 16 bytes of padding. Lengths 0 and 3 give 16
        // + 16 = 32; length 16 needs a whole block of padding and gives 16 + 32 = 48.
        EXPECT_EQ(encrypted.size(), 16 + (plain.size() / 16 + 1) * 16);
        EXPECT_EQ(handler.decryptData(encrypted, 7, 2), plain);
        EXPECT_NE(handler.decryptData(encrypted, 8, 2), plain); // object keys differ
    }
    // A last byte that announces padding the block does not have: kept, and logged.
    const QByteArray vector(16, 'v');
    // The final 3 announces three bytes of padding, each of which would have to be 3, but the two
    // before it are letters.
    const QByteArray block = QByteArray(15, 'a') + char(3);
    // Encrypted by hand with the handler's own key for object 1 0, because encryptData would add
    // correct padding. The vector goes in front, where decryptData looks for it.
    const QByteArray badPadding = vector + qbpdf::aesEncryptCBC(handler.newAESKeyForObjectNumber(1, 0).view(), vector, block);
    LogCapture capture;
    EXPECT_EQ(handler.decryptData(badPadding, 1, 0), block);
    EXPECT_EQ(capture.lines(), QStringList{QStringLiteral("Invalid AES padding.")});
}

TEST(StandardSecurityHandler, PasswordPreparation)
{
    // The fixed 32 byte padding string of the standard security handler. A short password is
    // filled up from its start, so one character leaves room for 31 of its bytes.
    const QByteArray pad = QBPDFDocumentStandardEncryptPad.toByteArray();
    const QString long40 = QString(40, QLatin1Char('a'));
    const struct
    {
        QString password;
        QByteArray padded;
    } cases[] = {
        {QString(), pad},
        {QStringLiteral("u"), "u" + pad.left(31)},
        {long40, QByteArray(32, 'a')},                                  // only 32 characters count
        {QStringLiteral("\u20ACx"), "\x80x" + pad.left(30)},            // Windows-1252
        {QStringLiteral("\u0436x"), "\xD0\xB6" + pad.left(30)},         // UTF-8, as many bytes as UTF-16 units
    };
    // Each result has 32 bytes. The euro sign takes a single byte in Windows-1252, so two
    // characters leave 30 bytes of padding. U+0436 is not in that code page: the text becomes D0
    // B6 78 in UTF-8, of which two bytes are taken for its two UTF-16 units.
    for (const auto &c : cases)
        EXPECT_EQ(qbpdf::StandardSecurityHandler::fixPassword(c.password).toHex(), c.padded.toHex()) << qPrintable(c.password);

    // The accent is composed with its letter and the ligature U+FB01 is split into f and i. The
    // expected literal is written in two parts because the f would otherwise be read as another
    // hex digit of \xA9.
    EXPECT_EQ(qbpdf::StandardSecurityHandler::passwordDataPerAlgorithm3_2_a_Step1(QStringLiteral("e\u0301\uFB01")),
              QByteArray("\xC3\xA9" "fi"));
    // Passwords for revisions 5 and 6 count up to 127 bytes; the rest is cut off, not refused.
    EXPECT_EQ(qbpdf::StandardSecurityHandler::passwordDataPerAlgorithm3_2_a_Step1(QString(200, QLatin1Char('p'))).size(), 127);
}

TEST(Windows1252, EveryByteSurvivesARoundTrip)
{
    QByteArray all;
    for (int byte = 0; byte < 256; ++byte)
        all.append(char(byte));
    const QString text = qbpdf::decodeWindows1252(all);
    EXPECT_EQ(text[0x80], QChar(0x20AC));
    // Windows-1252 assigns no character to 0x81. It decodes to the code point of the same number,
    // without which the round trip would lose the byte.
    EXPECT_EQ(text[0x81], QChar(0x81));
    EXPECT_EQ(qbpdf::encodeWindows1252(text), all);
    // The strict encoder gives no value as soon as one character has no place in the code page;
    // the dropping one leaves that character out and keeps the rest, here the pi between 5 and the
    // closing quote.
    EXPECT_EQ(qbpdf::encodeWindows1252(QStringLiteral("\u0436")), std::nullopt);
    EXPECT_EQ(qbpdf::encodeWindows1252Dropping(QStringLiteral("\u201C\u20AC 5\u03C0\u201D")), "\x93\x80 5\x94");
}

TEST(Crypto, RC4AndRandomBytes)
{
    EXPECT_EQ(qbpdf::rc4("Key", "Plaintext").toHex(), "bbf316e8d940af0ad3");
    EXPECT_EQ(qbpdf::rc4("Wiki", "pedia").toHex(), "1021bf0420");
    EXPECT_EQ(qbpdf::StandardSecurityHandler::randomBytes(16).size(), 16);
    // Two draws of 16 bytes agree by chance once in 2^128, so equal results would mean the
    // generator repeats itself.
    EXPECT_NE(qbpdf::StandardSecurityHandler::randomBytes(16), qbpdf::StandardSecurityHandler::randomBytes(16));
    // A request for 6 bytes throws instead of returning fewer or other bytes than asked for.
    EXPECT_THROW(qbpdf::StandardSecurityHandler::randomBytes(6), qbpdf::FolvexLogicError);
}

TEST(StandardSecurityHandler, PermissionQueries)
{
    using H = qbpdf::StandardSecurityHandler;
    using P = QBPDFPermissions;
    // The same bit can mean more at revision 2. Print (4) alone also grants full resolution there,
    // copy (16) also extraction and annotate (32) also form filling, while at revision 3 printing
    // in full resolution takes bit 2048 and extraction bit 512 as well.
    const struct
    {
        qint64 R;
        quint32 P;
        const char *expected; // print, print-high, modify, copy, annotate, fill-forms, extract, assemble
    } cases[] = {
        {3, 0xFFFFF000 | 8, "00101101"},               // modify alone covers annotations, forms, assembly
        {3, 0xFFFFF000 | 256, "00000100"},             // forms alone
        {3, 0xFFFFF000 | 4 | 2048 | 512, "11000010"},
        {2, 0xFFFFFFC0 | 4, "11000000"},               // revision 2: bits 9 to 12 have no meaning
        {2, 0xFFFFFFC0 | 16 | 32, "00011110"},
    };
    for (const auto &c : cases) {
        qbpdf::EncryptDictionaryValues values;
        values.filter = "Standard";
        values.V = 2;
        values.R = c.R;
        values.P = c.P;
        H handler;
        // These values have no O or U, so no password opens the handler. Evaluating them still
        // tells it the revision, by which it reads the permissions set on the next line.
        handler.evaluateEncryptDictionary(values);
        handler.setAccessPermissions(c.P);
        EXPECT_EQ(userPermissions(handler), QByteArray(c.expected)) << c.R << " " << c.P;
    }

    // Owner of a print-only document: everything until the permissions are changed.
    H owner = handlerFor(qpdfFile("aes-256-r5"));
    ASSERT_EQ(owner.unlockWithPassword(QStringLiteral("o")), Result::Unlocked);
    owner.setAccessPermissions(0xFFFFF000 | P::kPrintMask);
    EXPECT_TRUE(owner.accessPermissionsChanged());
    // Until the change an owner has every permission; from then on the new permissions also apply
    // to the answers the owner gets.
    EXPECT_FALSE(owner.permissions().canCopy());
    // Starts from the permissions set just before, so printing stays and copying is added.
    owner.setAccessPermissions(owner.userAccessPermissions() | P::kCopyMask);
    EXPECT_EQ(owner.accessPermissions(), 0xFFFFF000 | P::kPrintMask | P::kCopyMask);
    EXPECT_TRUE(owner.hasAccessForPermissionMasks(P::kPrintMask | P::kCopyMask, true));
    // Printing is granted and modifying is not, so asking for both fails.
    EXPECT_FALSE(owner.hasAccessForPermissionMasks(P::kPrintMask | P::kModifyMask, false));
    // The dictionary to be written follows the change at once, without a call to setUserPassword.
    EXPECT_EQ(owner.encryptDictionary()->P, owner.accessPermissions());
}

namespace {

// Shared by the handlers that encrypt, the ones that reopen and the trailer of the written file.
// Up to revision 4 a different ID in any of these places would give a different key.
const QByteArray kDocumentID = QByteArray::fromHex("0f1e2d3c4b5a69788796a5b4c3d2e1f0");

// Gives the dictionary as PDF text, both for embedding it into a file and for parsing it back.
QByteArray encryptDictionaryText(const qbpdf::EncryptDictionaryValues &values)
{
    return QBPDFMakeDictionary(values.dictionaryEntries())->directObject();
}

// A one-page file encrypted as the handler says: its content stream (5 0) and the Info title
// (7 0) encrypted with their object keys, the Encrypt dictionary as object 6.
QByteArray encryptedFile(const qbpdf::StandardSecurityHandler &handler, const QByteArray &content)
{
    PdfBuilder pdf = PdfBuilder::withPages({{200, 200, content}});
    // Replaces the clear content that withPages put there. The number passed to encryptData has to
    // be the object's own, since readers derive the key from it.
    pdf.setStream(5, {}, handler.encryptData(content, 5, 0));
    // The Encrypt dictionary itself stays in clear text: a reader needs it before it has a key.
    // The handler must hold one here, as the optional is not checked.
    pdf.set(6, encryptDictionaryText(*handler.encryptDictionary()));
    // Written as a hex string, because encrypted bytes may include parentheses and backslashes
    // that a literal string would have to escape.
    pdf.set(7, "<< /Title <" + handler.encryptData("Folvex", 7, 0).toHex() + "> >>");
    pdf.setTrailer("/Root 1 0 R /Encrypt 6 0 R /Info 7 0 R /ID [<" + kDocumentID.toHex() + "> <" + kDocumentID.toHex() + ">]");
    return pdf.build();
}

// Does what opening the saved file would do: only the dictionary and the ID pass over, neither the
// passwords nor the key. An empty user password already opens the result.
qbpdf::StandardSecurityHandler reopened(const qbpdf::StandardSecurityHandler &handler)
{
    qbpdf::StandardSecurityHandler fresh;
    fresh.setDocumentID(kDocumentID);
    fresh.evaluateEncryptDictionary(*handler.encryptDictionary());
    return fresh;
}

// For calls of setUserPassword where no document stands behind the handler. Elsewhere a counter
// takes its place, to see how often the handler asks for the objects to be decrypted.
const std::function<void()> kNoObjects = [] {};

} // namespace

TEST(EncryptDictionaryValues, ReadBackWhatTheyWrite)
{
    for (const QpdfFile &file : kQpdfFiles) {
        SCOPED_TRACE(file.name);
        const qbpdf::EncryptDictionaryValues values = valuesOf(file);
        const auto text = std::make_shared<const QByteArray>(encryptDictionaryText(values));
        const QBPDFObjectPtr parsed = QBPDFDocument::create()->objectAtOffset(0, text, QBPDFParseOptionInline, 0, 0);
        // Compares all values at once, so an entry that is written under a wrong key or kind, or
        // left out, shows up for the rows that use it.
        EXPECT_EQ(qbpdf::EncryptDictionaryValues::fromDictionary(*parsed->resolvedDictionary()), values) << text->constData();
    }
}

TEST(EncryptDictionaryValues, EntriesOfTheWrongKindCountAsAbsent)
{
    // Wrong kinds on purpose: a string for Filter, a name for V, numbers for O and EncryptMetadata
    // and an array for CF. R, P, U and StrF are right and must survive beside them.
    const auto text = std::make_shared<const QByteArray>(
        "<< /Filter (Standard) /V /Four /R 4 /P 4294967292 /O 12 /U <00ff> /EncryptMetadata 0 /CF [1] /StrF /StdCF >>");
    const QBPDFObjectPtr parsed = QBPDFDocument::create()->objectAtOffset(0, text, QBPDFParseOptionInline, 0, 0);
    LogCapture quiet;
    const qbpdf::EncryptDictionaryValues values = qbpdf::EncryptDictionaryValues::fromDictionary(*parsed->resolvedDictionary());
    // Absence has two forms here: Filter, O and U fall back to empty bytes, while V,
    // EncryptMetadata and StmF have no value.
    EXPECT_EQ(values.filter, QByteArray());
    EXPECT_EQ(values.V, std::nullopt);
    EXPECT_EQ(values.R, 4);
    // P is accepted as an unsigned number too. 4294967292 does not fit a signed 32-bit integer,
    // but has the same bits as -4.
    EXPECT_EQ(values.P, 0xFFFFFFFCu);
    EXPECT_EQ(values.O, QByteArray());
    EXPECT_EQ(values.U, QByteArray::fromHex("00ff"));
    EXPECT_EQ(values.encryptMetadata, std::nullopt);
    EXPECT_FALSE(values.hasCF);
    EXPECT_EQ(values.strF, QByteArray("StdCF"));
    EXPECT_EQ(values.stmF, std::nullopt);
}

TEST(StandardSecurityHandler, NewPasswordsForEveryTypeOpenInQpdfAndPoppler)
{
    // The type chosen by the caller and the scheme it must lead to. On a fresh handler both 77 and
    // 9999 come out like type 1, with revision 2 and a 40-bit key.
    const struct
    {
        quint32 type;
        qint64 R;
        qint64 V;
        qint64 length;
    } cases[] = {{1, 2, 2, 40}, {4, 3, 2, 128}, {2, 4, 4, 128}, {3, 5, 5, 256}, {6, 6, 5, 256}, {77, 2, 2, 40}, {9999, 2, 2, 40}};
    // Copying is the one permission taken away, so that it can be looked for in the reopened
    // handler and in qpdf's report.
    const quint32 permissions = QBPDFPermissions::kAllPermissions & ~QBPDFPermissions::kCopyMask;
    const QByteArray content = "0 0 1 rg 20 20 100 50 re f";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        qbpdf::StandardSecurityHandler handler;
        handler.setDocumentID(kDocumentID);
        handler.setUserPassword(QStringLiteral("u2"), QStringLiteral("o2"), permissions, std::nullopt, c.type, true,
                                std::nullopt, kNoObjects);
        const qbpdf::EncryptDictionaryValues &values = *handler.encryptDictionary();
        EXPECT_EQ(values.R, c.R);
        EXPECT_EQ(values.V, c.V);
        EXPECT_EQ(values.length, c.length);
        // The handler that sets the passwords is the owner from then on, without unlocking
        // anything.
        EXPECT_EQ(handler.encryptionStatus(), QBPDFEncryptionStatusEncryptOnWrite);
        EXPECT_TRUE(handler.hasOwner());
        EXPECT_TRUE(handler.isOwner());
        EXPECT_FALSE(handler.encryptedNoPassword());

        qbpdf::StandardSecurityHandler asUser = reopened(handler);
        EXPECT_EQ(asUser.unlockWithPassword(QStringLiteral("o3")), Result::Refused);
        EXPECT_EQ(asUser.unlockWithPassword(QStringLiteral("u2")), Result::Unlocked);
        EXPECT_FALSE(asUser.isOwner());
        // The reopened handler got its key from the password and the dictionary alone; equal keys
        // mean that others can read what this handler encrypts.
        EXPECT_EQ(asUser.encryptKey(), handler.encryptKey());
        EXPECT_FALSE(asUser.userPermissions().canCopy());
        qbpdf::StandardSecurityHandler asOwner = reopened(handler);
        EXPECT_EQ(asOwner.unlockWithPassword(QStringLiteral("o2")), Result::Unlocked);
        EXPECT_TRUE(asOwner.isOwner());

        if (c.type == 77 || c.type == QBPDFEncryptionTypeKeep)
            continue; // the same scheme as type 1
        const QByteArray file = encryptedFile(handler, content);
        // Checked with the owner password; below revision 5 qpdf also shows the user password it recovers.
        const std::optional<ToolRun> check = runTool("qpdf", {"--check", "--password=o2", "{in}"}, file);
        // Skipping leaves the test at the first type that reaches this point, so without qpdf the
        // types after it are not tried by the handlers either.
        if (!check)
            GTEST_SKIP() << "qpdf is not installed";
        const QByteArray report = check->output;
        EXPECT_EQ(check->exitCode, 0) << report.constData();
        EXPECT_TRUE(report.contains("No syntax or stream encoding errors found")) << report.constData();
        EXPECT_FALSE(report.contains("WARNING")) << report.constData();
        EXPECT_TRUE(report.contains("Supplied password is owner password")) << report.constData();
        // Up to revision 4 O is the user password encrypted under the owner password, so qpdf can
        // get it back. From revision 5 on it is a hash, and nothing can be recovered.
        EXPECT_EQ(report.contains("User password = u2"), c.R <= 4) << report.constData();
        EXPECT_TRUE(report.contains("extract for any purpose: not allowed")) << report.constData();
        const std::optional<ToolRun> stream =
            runTool("qpdf", {"--password=u2", "--show-object=5", "--filtered-stream-data", "{in}"}, file);
        // Reads the content with the user password, where the check above used the owner's. The
        // run is not tested for a missing tool, as qpdf has just worked.
        EXPECT_EQ(stream->output, content);
        const std::optional<ToolRun> info = runTool("pdfinfo", {"-upw", "u2", "{in}"}, file);
        if (info) {
            // pdfinfo lines its values up in columns; simplified() turns each run of blanks into
            // one, so that the label and value can be searched for together.
            EXPECT_TRUE(info->output.simplified().contains("Pages: 1")) << info->output.constData();
            EXPECT_TRUE(info->output.simplified().contains("Title: Folvex")) << info->output.constData();
        }
    }
}

// A handler opened from a V 4 file with RC4 keeps revision 4 and V 4 when asked to keep its type,
// but the method of its crypt filter changes from V2 to AESV2.
TEST(StandardSecurityHandler, KeepingTheRevisionOfAnRC4Revision4FileGivesAES)
{
    qbpdf::StandardSecurityHandler handler = handlerFor(qpdfFile("rc4-128-v4"));
    ASSERT_EQ(handler.unlockWithPassword(QStringLiteral("o")), Result::Unlocked);
    EXPECT_FALSE(handler.aesEncryption());
    handler.setUserPassword(QStringLiteral("u2"), QStringLiteral("o2"), qbpdf::StandardSecurityHandler::kAllPermissions,
                            std::nullopt, QBPDFEncryptionTypeKeep, true, std::nullopt, kNoObjects);
    const qbpdf::EncryptDictionaryValues &values = *handler.encryptDictionary();
    EXPECT_EQ(values.R, 4);
    EXPECT_EQ(values.V, 4);
    EXPECT_EQ(values.cryptFilters.at("StdCF").method, "AESV2");
    EXPECT_TRUE(handler.aesEncryption());
    EXPECT_EQ(handler.encryptionType(), QBPDFEncryptionTypeAES128);
}

TEST(StandardSecurityHandler, EqualPasswordsMakeNoOwner)
{
    qbpdf::StandardSecurityHandler handler;
    handler.setUserPassword(QStringLiteral("same"), QStringLiteral("same"), qbpdf::StandardSecurityHandler::kAllPermissions,
                            std::nullopt, QBPDFEncryptionTypeRC4_40, true, std::nullopt, kNoObjects);
    // An owner password equal to the user password gives no separate role, so the handler that set
    // them does not count as an owner, unlike one given two different passwords.
    EXPECT_FALSE(handler.hasOwner());
    EXPECT_FALSE(handler.isOwner());
    EXPECT_EQ(handler.encryptDictionary()->length, 40);

    qbpdf::StandardSecurityHandler ownerOnly; // empty user password, owner given
    ownerOnly.setUserPassword(QString(), QStringLiteral("o"), qbpdf::StandardSecurityHandler::kAllPermissions, std::nullopt,
                              QBPDFEncryptionTypeAES256Rev6, true, std::nullopt, kNoObjects);
    EXPECT_TRUE(ownerOnly.encryptedNoPassword());
    EXPECT_TRUE(ownerOnly.isOwner());
    // Opens by the empty user password although the first handler was never given a document ID:
    // at revision 6 the ID plays no part in the key.
    EXPECT_TRUE(reopened(ownerOnly).encryptedNoPassword());
}

TEST(StandardSecurityHandler, AnOwnerPasswordThatIsAlsoTheUserPasswordOpensAsOwner)
{
    // The owner test passes for such a password, so it grants owner access like any owner password.
    const quint32 noPrinting = QBPDFPermissions::kAllPermissions & ~QBPDFPermissions::kPrintMask;
    // Every scheme is tried because the owner test works differently up to revision 4, where it
    // goes through the user password in O, and from revision 5 on, where it compares hashes.
    for (const quint32 type : {QBPDFEncryptionTypeRC4_40, QBPDFEncryptionTypeRC4_128, QBPDFEncryptionTypeAES128,
                               QBPDFEncryptionTypeAES256, QBPDFEncryptionTypeAES256Rev6}) {
        SCOPED_TRACE(type);
        qbpdf::StandardSecurityHandler same;
        same.setDocumentID(kDocumentID);
        same.setUserPassword(QStringLiteral("same"), QStringLiteral("same"), noPrinting, std::nullopt, type, true,
                             std::nullopt, kNoObjects);
        qbpdf::StandardSecurityHandler opened = reopened(same);
        EXPECT_EQ(opened.unlockWithPassword(QStringLiteral("same")), Result::Unlocked);
        EXPECT_TRUE(opened.isOwner());
        EXPECT_TRUE(opened.hasOwner());
        EXPECT_EQ(opened.accessPermissions(), qbpdf::StandardSecurityHandler::kAllPermissions);
        // Owner access lifts the ban on printing for this handler only; what the file says about
        // users is unchanged.
        EXPECT_EQ(opened.userAccessPermissions(), noPrinting);
        EXPECT_EQ(opened.encryptKey(), same.encryptKey());
    }
}

TEST(StandardSecurityHandler, NewPermissionsKeepTheUserPassword)
{
    for (const char *name : {"rc4-40", "rc4-128", "aes-128", "aes-256-r5", "aes-256-r6"}) {
        SCOPED_TRACE(name);
        const QpdfFile &file = qpdfFile(name);
        qbpdf::StandardSecurityHandler handler = handlerFor(file);
        ASSERT_EQ(handler.unlockWithPassword(QStringLiteral("o")), Result::Unlocked);
        // A copy, since setUserPassword changes the dictionary in place and a reference would show
        // the new values on both sides.
        const qbpdf::EncryptDictionaryValues before = *handler.encryptDictionary();
        handler.setAccessPermissions(handler.userAccessPermissions() & ~QBPDFPermissions::kPrintMask);
        int decryptions = 0;
        // The save after a change of permissions: no user password, the owner password it was opened with.
        handler.setUserPassword(std::nullopt, QStringLiteral("o"), handler.userAccessPermissions(), std::nullopt,
                                handler.encryptionType(), true, std::nullopt, [&decryptions] { ++decryptions; });
        // The objects are asked for once, also at revisions 5 and 6, where the file key stays the
        // same.
        EXPECT_EQ(decryptions, 1);
        EXPECT_EQ(handler.encryptionType(), file.encryptionType);
        if (file.R >= 5) { // never re-keyed
            EXPECT_EQ(handler.encryptKey().toHex(), QByteArray(file.key));
            EXPECT_EQ(handler.encryptDictionary()->U, before.U);
            EXPECT_EQ(handler.encryptDictionary()->UE, before.UE);
        }

        qbpdf::StandardSecurityHandler fresh;
        fresh.setDocumentID(QByteArray::fromHex(file.id));
        EXPECT_FALSE(fresh.evaluateEncryptDictionary(*handler.encryptDictionary())); // still needs a password
        EXPECT_EQ(fresh.unlockWithPassword(QStringLiteral("u")), Result::Unlocked);
        EXPECT_FALSE(fresh.isOwner());
        EXPECT_FALSE(fresh.userPermissions().canPrint());
        // Compared with the handler's present key and not the row's: up to revision 4 the
        // permissions go into the key, so new permissions give a new one.
        EXPECT_EQ(fresh.encryptKey(), handler.encryptKey());
    }
}

TEST(StandardSecurityHandler, NewOwnerPasswordKeepsRevision5UserKey)
{
    const QpdfFile &file = qpdfFile("aes-256-r5-e");
    qbpdf::StandardSecurityHandler handler = handlerFor(file);
    const qbpdf::EncryptDictionaryValues before = *handler.encryptDictionary();
    // This handler was opened by the empty user password, so it does not know the owner password;
    // "o", the file's present one, is passed along with the new "o2". The permissions argument of
    // 0 has no effect on P.
    handler.setUserPassword(std::nullopt, QStringLiteral("o2"), 0, std::nullopt, QBPDFEncryptionTypeAES256, true,
                            QStringLiteral("o"), kNoObjects);
    const qbpdf::EncryptDictionaryValues &after = *handler.encryptDictionary();
    EXPECT_EQ(handler.encryptKey().toHex(), QByteArray(file.key));
    EXPECT_EQ(after.U, before.U);
    EXPECT_EQ(after.UE, before.UE);
    // The new password gets a new hash in O and wraps the unchanged file key again in OE, which is
    // why the objects need not be encrypted anew.
    EXPECT_NE(after.O, before.O);
    EXPECT_NE(after.OE, before.OE);
    EXPECT_EQ(after.P, before.P); // opened without a password: the permissions stay

    qbpdf::StandardSecurityHandler fresh;
    fresh.setDocumentID(QByteArray::fromHex(file.id));
    EXPECT_TRUE(fresh.evaluateEncryptDictionary(after));
    // The old password is refused although the document is open, because it no longer proves
    // ownership; the new one answers AlreadyOpen.
    EXPECT_EQ(fresh.unlockWithPassword(QStringLiteral("o")), Result::Refused);
    EXPECT_EQ(fresh.unlockWithPassword(QStringLiteral("o2")), Result::AlreadyOpen);
    EXPECT_EQ(fresh.encryptKey().toHex(), QByteArray(file.key));
}

TEST(StandardSecurityHandler, EncryptionIsRemovedWhenAskedForOrWhenNoPasswordIsLeft)
{
    const struct
    {
        const char *what;
        // Passed as both the user and the owner password. No value leaves the passwords as they
        // are; an empty string takes them away.
        std::optional<QString> user;
        quint32 type;
        // Handed to setUserPassword. With type 0 it decides the outcome: true removes the
        // encryption, false leaves the handler encrypted and never asks for the objects.
        bool changed;
        bool encrypted;
        int decryptions;
    } cases[] = {
        {"type 0, changed", QString(), QBPDFEncryptionTypeNone, true, false, 1},
        {"type 0, unchanged", std::nullopt, QBPDFEncryptionTypeNone, false, true, 0},
        // Empty user and owner passwords protect nothing: the owner password was removed.
        {"no passwords, AES-128", QString(), QBPDFEncryptionTypeAES128, true, false, 1},
        {"passwords kept, same scheme", std::nullopt, QBPDFEncryptionTypeRC4_128, true, true, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        qbpdf::StandardSecurityHandler handler = handlerFor(qpdfFile("rc4-128"));
        ASSERT_EQ(handler.unlockWithPassword(QStringLiteral("o")), Result::Unlocked);
        int decryptions = 0;
        handler.setUserPassword(c.user, c.user, qbpdf::StandardSecurityHandler::kAllPermissions, std::nullopt, c.type,
                                c.changed, std::nullopt, [&decryptions] { ++decryptions; });
        EXPECT_EQ(handler.encryptDictionary().has_value(), c.encrypted);
        // Dictionary, key and status have to change together: once the encryption is removed none
        // of them may remain, or a save would still encrypt.
        EXPECT_EQ(handler.encryptKey().isEmpty(), !c.encrypted);
        EXPECT_EQ(handler.encryptionStatus(), c.encrypted ? QBPDFEncryptionStatusEncryptOnWrite : QBPDFEncryptionStatusPlain);
        EXPECT_EQ(decryptions, c.decryptions);
        if (c.encrypted) { // no owner password given: it stays
            const QString owner = QStringLiteral("o");
            qbpdf::StandardSecurityHandler fresh;
            fresh.setDocumentID(QByteArray::fromHex(qpdfFile("rc4-128").id));
            fresh.evaluateEncryptDictionary(*handler.encryptDictionary());
            EXPECT_EQ(fresh.unlockWithPassword(owner), Result::Unlocked);
            EXPECT_TRUE(fresh.isOwner());
        }
    }
}

// Works on a handler that is still locked. At revision 3 the owner password decrypts O, which
// yields the user password "u"; a wrong one gives an empty string, and so does a revision 6 file,
// even with the right password.
TEST(StandardSecurityHandler, RecoversTheUserPasswordFromTheOwnerPassword)
{
    qbpdf::StandardSecurityHandler handler = handlerFor(qpdfFile("rc4-128"));
    EXPECT_EQ(handler.userPasswordFromOwnerPassword(QStringLiteral("o")), QStringLiteral("u"));
    EXPECT_EQ(handler.userPasswordFromOwnerPassword(QStringLiteral("x")), QString());
    EXPECT_EQ(handlerFor(qpdfFile("aes-256-r6")).userPasswordFromOwnerPassword(QStringLiteral("o")), QString());
}
