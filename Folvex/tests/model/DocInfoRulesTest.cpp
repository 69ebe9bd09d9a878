/*
 * Checks the information entries (creator, producer, title, dates) that a PDF carries through
 * saving and creation. The rules are first tested as plain functions on maps, with a fixed time
 * passed in; the fixture then runs them through a real save, a qpdf check and a fresh read of the
 * file. Saving preserves entries that are present, even empty ones, but replaces the modification
 * date. A blank document instead starts with its own set, whatever title or creator it was given.
 */
#include "ModelFixtures.h"
#include "ToolProcess.h"

#include "model/document/DocInfoRules.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"

#include <QBPDFKit/document/QBPDFDocument.h>

#include <QFile>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QDateTime now(QDate(2026, 3, 4), QTime(5, 6, 7), QTimeZone::utc());
const QDateTime earlier(QDate(2001, 2, 3), QTime(4, 5, 6), QTimeZone::utc());

// Each call starts from a new document, so nothing but the given map carries over from one save to
// the next.
class DocInfoSave : public FolderTest
{
protected:
    // A one-page document with exactly these information entries, saved and read back.
    QVariantMap savedWith(const QVariantMap &attributes, const QString &name)
    {
        const auto document = ModelFixtures::opened(ModelFixtures::pages(1));
        document->pdfDocument()->setDocumentAttributes(attributes);
        DocumentAlert error;
        EXPECT_TRUE(document->writeSafelyToURL(path(name), SaveOperation::saveAs, {}, &error)) << qPrintable(error.oneLine());
        EXPECT_TRUE(qpdfFindsNoErrors(path(name)));
        QFile file(path(name));
        file.open(QIODevice::ReadOnly);
        // Reading the written bytes into another engine document shows what the file holds, not
        // what the saved object still has in memory.
        return QBPDFDocument::initWithData(file.readAll())->documentAttributes();
    }
};

} // namespace

TEST(DocInfoRules, SavingFillsOnlyMissingEntriesAndAlwaysMovesTheModificationDate)
{
    struct Case
    {
        QVariantMap before;
        QString creator, producer;
        QDateTime created;
    };
    // In the last case the creation date stays in 2001 and the producer stays Press, while the
    // missing creator is filled in and ModDate still moves to now.
    const QList<Case> cases{
        {{}, u"Folvex"_s, u"Folvex"_s, now},
        {{{u"Creator"_s, u"Writer"_s}}, u"Writer"_s, u"Folvex"_s, now},
        // An empty entry is present: it stays empty.
        {{{u"Creator"_s, QString()}, {u"Producer"_s, QString()}}, QString(), QString(), now},
        {{{u"CreationDate"_s, earlier}, {u"ModDate"_s, earlier}, {u"Producer"_s, u"Press"_s}}, u"Folvex"_s, u"Press"_s,
         earlier},
    };
    for (const Case &test : cases) {
        QVariantMap before = test.before;
        // Entries that saving has no rule for must come through each case unchanged.
        before.insert(u"Title"_s, u"Kept"_s);
        before.insert(u"Custom"_s, u"passes"_s);
        const QVariantMap after = DocInfoRules::prepareToSave(before, now);
        EXPECT_EQ(after.value(u"Creator"_s).toString(), test.creator);
        EXPECT_EQ(after.value(u"Producer"_s).toString(), test.producer);
        EXPECT_EQ(after.value(u"CreationDate"_s).toDateTime(), test.created);
        EXPECT_EQ(after.value(u"ModDate"_s).toDateTime(), now);
        EXPECT_EQ(after.value(u"Title"_s).toString(), u"Kept"_s);
        EXPECT_EQ(after.value(u"Custom"_s).toString(), u"passes"_s);
    }
}

TEST(DocInfoRules, ABlankDocumentGetsEmptyTextsTheApplicationAndOneDate)
{
    const QVariantMap after = DocInfoRules::blankDocument({{u"Title"_s, u"Old"_s}, {u"Creator"_s, u"Writer"_s}}, now);
    for (const QString &key : {u"Title"_s, u"Author"_s, u"Subject"_s, u"Keywords"_s}) {
        // value() gives an empty string for a missing key too, so presence needs its own check.
        EXPECT_TRUE(after.contains(key));
        EXPECT_EQ(after.value(key).toString(), QString());
    }
    // Unlike saving, this replaces a creator that was already there: Writer becomes Folvex.
    EXPECT_EQ(after.value(u"Creator"_s).toString(), u"Folvex"_s);
    EXPECT_EQ(after.value(u"Producer"_s).toString(), u"Folvex"_s);
    EXPECT_EQ(after.value(u"CreationDate"_s).toDateTime(), now);
    EXPECT_EQ(after.value(u"ModDate"_s).toDateTime(), now);
}

TEST(DocInfoRules, DatesAndSizesReadAsThePanelShowsThem)
{
    EXPECT_EQ(DocInfoRules::dateOf(earlier), earlier);
    EXPECT_EQ(DocInfoRules::dateOf(u"D:20010203040506Z"_s), earlier);
    // Unreadable text is no error: it gives an invalid date here and an empty string from
    // isoDateOf.
    EXPECT_FALSE(DocInfoRules::dateOf(u"last Tuesday"_s).isValid());
    EXPECT_EQ(DocInfoRules::isoDateOf(u"last Tuesday"_s), QString());
    EXPECT_EQ(DocInfoRules::isoDateOf(QVariant()), QString());

    EXPECT_EQ(DocInfoRules::pageSizeText({612, 791.5}), u"612 x 791.5"_s);
}

TEST_F(DocInfoSave, SavedFilesCarryTheRulesAndASecondSaveMovesOnlyTheModificationDate)
{
    const QVariantMap first = savedWith({{u"Creator"_s, u"Writer"_s}, {u"Title"_s, u"Report"_s}}, u"first.pdf"_s);
    EXPECT_EQ(first.value(u"Creator"_s).toString(), u"Writer"_s);
    EXPECT_EQ(first.value(u"Producer"_s).toString(), u"Folvex"_s);
    EXPECT_EQ(first.value(u"Title"_s).toString(), u"Report"_s);
    ASSERT_TRUE(first.value(u"ModDate"_s).toDateTime().isValid());

    QVariantMap again = first;
    // An old date is put in so that a save that kept ModDate would be noticed. The save is given
    // no time here, so the new date can just be checked to be later.
    again.insert(u"ModDate"_s, earlier);
    again.insert(u"CreationDate"_s, earlier);
    const QVariantMap second = savedWith(again, u"second.pdf"_s);
    EXPECT_EQ(second.value(u"CreationDate"_s).toDateTime(), earlier);
    EXPECT_GT(second.value(u"ModDate"_s).toDateTime(), earlier);

    const QVariantMap empty = savedWith({{u"Creator"_s, QString()}}, u"empty.pdf"_s);
    EXPECT_EQ(empty.value(u"Creator"_s).toString(), QString());
}

TEST(DocInfoRules, ADocumentGettingItsFirstPagesGetsTheBlankInformation)
{
    const auto source = ModelFixtures::opened(ModelFixtures::pages(1));
    const auto document = RZPDFDocument::create();
    document->insertPage(RZPDFPage::pageWith(source->pageAtIndex(0)->pdfPage(), document), 0);
    const QVariantMap attributes = document->pdfDocument()->documentAttributes();
    EXPECT_TRUE(attributes.contains(u"Title"_s));
    EXPECT_EQ(attributes.value(u"Producer"_s).toString(), u"Folvex"_s);
    EXPECT_EQ(attributes.value(u"CreationDate"_s).toDateTime(), attributes.value(u"ModDate"_s).toDateTime());
    // Two missing dates would compare equal as well, so one of them must also be valid.
    EXPECT_TRUE(DocInfoRules::dateOf(attributes.value(u"CreationDate"_s)).isValid());
}
