/*
 * Checks that ID strings come back as uppercase hexadecimal, that missing ones are handled, and
 * that new identifiers differ.
 */
#include "security/QBPDFDocumentIdentifiers.h"

#include <gtest/gtest.h>

TEST(QBPDFDocumentIdentifiers, AnswersTheIDStringsAsHexadecimal)
{
    const QByteArray counting = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
    // The first string has 17 bytes: documentID stops after 16 and gives 32 digits, while
    // permanentID keeps the final FF and gives 34.
    const QList<QByteArray> ids = {counting + "\xFF", QByteArray::fromHex("abcd")};
    EXPECT_EQ(QBPDFDocumentIdentifiers::documentID(ids, 0), QStringLiteral("000102030405060708090A0B0C0D0E0F"));
    EXPECT_EQ(QBPDFDocumentIdentifiers::documentID(ids, 1), QStringLiteral("ABCD"));
    EXPECT_EQ(QBPDFDocumentIdentifiers::permanentID(ids), QStringLiteral("000102030405060708090A0B0C0D0E0FFF"));

    EXPECT_EQ(QBPDFDocumentIdentifiers::documentID({}, 0), QString());
    EXPECT_EQ(QBPDFDocumentIdentifiers::permanentID({}), std::nullopt);
}

TEST(QBPDFDocumentIdentifiers, NewIdentifiersAreSixteenRandomBytes)
{
    const QByteArray first = QBPDFDocumentIdentifiers::newIdentifier();
    EXPECT_EQ(first.size(), 16);
    EXPECT_NE(first, QBPDFDocumentIdentifiers::newIdentifier());
}
