/*
 * Checks how a PDF's ID strings become hexadecimal identifiers and that new identifiers are 16
 * bytes and differ.
 */
#include "security/DocumentIdentifiers.h"

#include <gtest/gtest.h>

TEST(DocumentIdentifiers, AnswersTheIDStringsAsHexadecimal)
{
    const QByteArray counting = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
    // The first ID has 17 bytes: documentID stops after 16, while permanentID keeps the final FF.
    // The second has two and is not padded.
    const QList<QByteArray> ids = {counting + "\xFF", QByteArray::fromHex("abcd")};
    EXPECT_EQ(qbpdf::DocumentIdentifiers::documentID(ids, 0), QStringLiteral("000102030405060708090A0B0C0D0E0F"));
    EXPECT_EQ(qbpdf::DocumentIdentifiers::documentID(ids, 1), QStringLiteral("ABCD"));
    EXPECT_EQ(qbpdf::DocumentIdentifiers::permanentID(ids), QStringLiteral("000102030405060708090A0B0C0D0E0FFF"));

    EXPECT_EQ(qbpdf::DocumentIdentifiers::documentID({}, 0), QString());
    EXPECT_EQ(qbpdf::DocumentIdentifiers::permanentID({}), std::nullopt);
}

TEST(DocumentIdentifiers, NewIdentifiersAreSixteenRandomBytes)
{
    const QByteArray first = qbpdf::DocumentIdentifiers::newIdentifier();
    EXPECT_EQ(first.size(), 16);
    EXPECT_NE(first, qbpdf::DocumentIdentifiers::newIdentifier());
}
