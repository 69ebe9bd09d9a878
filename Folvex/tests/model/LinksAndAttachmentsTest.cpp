/*
 * Checks how a link's target is set, saved and followed, and how attached files reach the disk.
 * The link tests that need a document build a small PDF with one link on its first page and take
 * the wrapped annotation from there. Sheet values go through refusal and apply and are read back
 * from the link, or from a saved and reopened copy. Following a link ends in a RecordingOpener,
 * whose one string tells what was asked of the window. The attachment tests put files with awkward
 * names or contents into temporary folders and look at what arrives.
 */
#include "ModelFixtures.h"
#include "support/PdfBuilder.h"

#include "model/annotations/RZPDFAnnotationLink.h"
#include "model/document/RZPDFDocument.h"
#include "model/links/LinkFollower.h"
#include "model/links/LinkOpener.h"
#include "model/links/LinkTargetRules.h"
#include "model/page/RZPDFPage.h"
#include "model/sidebar/AttachmentFiles.h"

#include <QBPDFKit/annotations/QBPDFAnnotationLink.h>
#include <QBPDFKit/files/QBPDFFile.h>
#include <QBPDFKit/navigation/QBPDFDestination.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Three pages; the first holds one link with the given action or destination entries.
std::shared_ptr<RZPDFDocument> documentWithLink(const QByteArray &target)
{
    // The builder's three pages are objects 4, 6 and 8, so a target of 8 0 R means page 3. The
    // link takes number 20, clear of the objects already there.
    PdfBuilder pdf = PdfBuilder::withPages(3);
    pdf.set(20, "<< /Type /Annot /Subtype /Link /Rect [10 10 100 30] " + target + " >>");
    // Setting object 4 again replaces the first page, because the link has to be listed in its
    // /Annots to belong to it.
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Annots [20 0 R] >>");
    return ModelFixtures::opened(pdf.build());
}

// Returns the first imprint of page 1 that casts to a link annotation, or null when there is none,
// so callers assert on it before use.
std::shared_ptr<RZPDFAnnotationLink> firstLink(const RZPDFDocument &document)
{
    for (const auto &imprint : *document.pageAtIndex(0)->imprints())
        if (const auto link = std::dynamic_pointer_cast<RZPDFAnnotationLink>(imprint))
            return link;
    return nullptr;
}

// Turns each request of the follower into a short text. A later call overwrites an earlier one,
// and "nothing" stays when no method was called, which tells an ignored link from a refused one.
class RecordingOpener : public LinkOpener
{
public:
    QString said = u"nothing"_s;
    void goToPage(qsizetype index, std::optional<double> top) override
    {
        // Page indexes count from 0 and the text from 1: index 2 with a top of 500 gives "goto 3
        // top 500". The top is added whenever it is present, even if it is 0.
        said = u"goto %1"_s.arg(index + 1) + (top ? u" top %1"_s.arg(*top) : QString());
    }
    void showPageInSplit(qsizetype index) override { said = u"split %1"_s.arg(index + 1); }
    void openPDF(const QString &path, const std::shared_ptr<QBPDFDestination> &destination) override
    {
        // Just the file name is recorded, since the folder is a temporary one with a different
        // name on each run.
        said = u"open-pdf %1 %2"_s.arg(QFileInfo(path).fileName()).arg(destination->fileDestinationPageNumber() + 1);
    }
    void askToOpen(const QUrl &url) override { said = u"ask "_s + url.toString(); }
    void refuse(const QString &) override { said = u"refused"_s; }
};

} // namespace

TEST(LinkTargetRules, AddressesNeedASchemeAndAHostOrAMailAddress)
{
    const std::vector<std::pair<QString, bool>> cases = {
        {u"https://example.org/a"_s, true}, {u"ftp://host/file"_s, true},   {u"mailto:someone@example.org"_s, true},
        {u"mailto:x"_s, false},             {u"tel:+4912345"_s, true},      {u"TEL:1"_s, true},
        {u"example.org"_s, false},          {u"http:example.org"_s, false}, {u""_s, false},
        {u"https://"_s, false},
        // Addresses that run code are never targets, with or without slashes and a host.
        {u"javascript:alert(1)"_s, false},  {u"JavaScript://x/%0Aalert(1)"_s, false},
        {u"vbscript://x/y"_s, false},       {u"data://x/text"_s, false},
    };
    for (const auto &[text, valid] : cases)
        EXPECT_EQ(LinkTargetRules::isURLValid(text), valid) << text.toStdString();
}

TEST(LinkTargetRules, PagesOutsideTheDocumentAreNeverApplied)
{
    const auto document = documentWithLink("/Dest [4 0 R /Fit]");
    const auto link = firstLink(*document);
    ASSERT_TRUE(link);
    // The document has pages 1 to 3, so 0 and 4 lie just outside. 4294967297 is 2^32 + 1: cut to
    // 32 bits it would become 1 and pass for a real page.
    for (const QString &typed : {u"0"_s, u"-1"_s, u"4"_s, u"two"_s, u""_s, u"4294967297"_s}) {
        LinkSheetValues values;
        values.pageNumber = typed;
        EXPECT_FALSE(LinkTargetRules::refusal(values, *document).isEmpty()) << typed.toStdString();
        EXPECT_EQ(LinkTargetRules::apply(values, *link, *document), 0);
    }
    // The link still names page 1, so none of the refused values above reached it.
    EXPECT_EQ(LinkTargetRules::valuesFor(*link, *document).pageNumber, u"1"_s);
    LinkSheetValues third;
    third.pageNumber = u"3"_s;
    EXPECT_EQ(LinkTargetRules::apply(third, *link, *document), RZPDFAnnotationLink::pageLink);
    EXPECT_EQ(LinkTargetRules::valuesFor(*link, *document).pageNumber, u"3"_s);
    EXPECT_TRUE(document->isDocumentEdited());
}

TEST(LinkTargetRules, AConfirmedSheetSetsTheTargetOfItsTabAndAnswersTheKind)
{
    const QTemporaryDir folder;
    const auto document = documentWithLink("/Dest [4 0 R /Fit]");
    const auto link = firstLink(*document);
    LinkSheetValues values;
    values.tab = LinkSheetValues::fileTab;
    values.relativePath = u"other.pdf"_s;
    values.filePageNumber = u"2"_s;
    // A document without a file has no folder to find the other file from.
    EXPECT_EQ(LinkTargetRules::refusal(values, *document), u"Save this document first"_s);
    // The file's folder is what relative paths start from. No other.pdf is created there, so apply
    // does not depend on the target existing.
    document->setFileURL(folder.filePath(u"this.pdf"_s));
    EXPECT_EQ(LinkTargetRules::apply(values, *link, *document), RZPDFAnnotationLink::fileLink);
    EXPECT_EQ(link->destination()->relativePath(), u"other.pdf"_s);
    // The sheet counts pages from 1 and the destination from 0, so a typed 2 is stored as 1.
    EXPECT_EQ(link->destination()->fileDestinationPageNumber(), 1);
    EXPECT_EQ(LinkTargetRules::relativePathFor(folder.filePath(u"sub/x.pdf"_s), document->fileURL()), u"sub/x.pdf"_s);

    values.tab = LinkSheetValues::urlTab;
    values.url = u"https://example.org/a"_s;
    EXPECT_EQ(LinkTargetRules::apply(values, *link, *document), RZPDFAnnotationLink::urlLink);
    EXPECT_EQ(link->destination()->URL(), u"https://example.org/a"_s);
    EXPECT_EQ(LinkTargetRules::valuesFor(*link, *document).tab, LinkSheetValues::urlTab);

    // The link holds a web address by now. A refused value must leave it as it was, which the last
    // check reads back.
    values.url = u"javascript://x/%0Aalert(1)"_s;
    EXPECT_EQ(LinkTargetRules::refusal(values, *document), u"A link cannot run a script."_s);
    EXPECT_EQ(LinkTargetRules::apply(values, *link, *document), 0);
    EXPECT_EQ(link->destination()->URL(), u"https://example.org/a"_s);
}

// A link to an address given a page in the sheet goes to that page, in the file too.
TEST(LinkTargetRules, AnAddressLinkGivenAPageIsSavedAsADestinationOfThatPage)
{
    const auto document = documentWithLink("/A << /S /URI /URI (https://example.org/) >>");
    const auto link = firstLink(*document);
    ASSERT_TRUE(link);
    LinkSheetValues values;
    values.pageNumber = u"2"_s;
    ASSERT_EQ(LinkTargetRules::apply(values, *link, *document), RZPDFAnnotationLink::pageLink);
    EXPECT_EQ(link->destination()->type(), QBPDFDestinationTypePage);
    // Saving and reopening shows what was written to the file, not just what the link in memory
    // says.
    const auto saved = document->dataOfType({});
    ASSERT_TRUE(saved);
    const auto reopened = ModelFixtures::opened(*saved);
    const auto back = firstLink(*reopened);
    ASSERT_TRUE(back && back->destination());
    EXPECT_EQ(back->destination()->type(), QBPDFDestinationTypePage);
    EXPECT_EQ(reopened->pageAtIndex(0)->linkTarget(*back), reopened->pageAtIndex(1));
    // A PDF link may not carry both an action and a destination, so the old /A entry has to go
    // when the page is set.
    EXPECT_FALSE(back->pdfLink()->annotDict()->object(u"A"_s));
}

TEST(LinkFollower, FollowsPagesAndAsksForAddressesAndRefusesTheRest)
{
    const QTemporaryDir folder;
    // Each case holds the link's entries, the alternate flag and the expected text. The flag turns
    // the same page link from "goto 3" into "split 3". In a /GoToR action the page counts from 0,
    // so /D [1 /Fit] is reported as page 2.
    const std::vector<std::tuple<QByteArray, bool, QString>> cases = {
        {"/Dest [8 0 R /Fit]", false, u"goto 3"_s},
        {"/Dest [8 0 R /Fit]", true, u"split 3"_s},
        // Views that name a top bring it to the top of the sight; a null top keeps the placement.
        {"/Dest [8 0 R /XYZ 0 500 0]", false, u"goto 3 top 500"_s},
        {"/Dest [8 0 R /FitH 300]", false, u"goto 3 top 300"_s},
        {"/Dest [8 0 R /XYZ 0 null 0]", false, u"goto 3"_s},
        {"/Dest [8 0 R /FitV 300]", false, u"goto 3"_s},
        {"/A << /S /URI /URI (https://example.org/) >>", false, u"ask https://example.org/"_s},
        {"/A << /S /URI /URI (mailto:a@example.org) >>", false, u"ask mailto:a@example.org"_s},
        {"/A << /S /URI /URI (javascript:alert(1)) >>", false, u"refused"_s},
        {"/A << /S /URI /URI (smb://host/share) >>", false, u"refused"_s},
        {"/A << /S /Launch /F (/bin/sh) >>", false, u"refused"_s},
        {"/A << /S /GoToR /F (other.pdf) /D [1 /Fit] >>", false, u"open-pdf other.pdf 2"_s},
        {"/A << /S /GoToR /F (notes.sh) /D [0 /Fit] >>", false, u"refused"_s},
        {"/A << /S /JavaScript /JS (app.alert(1)) >>", false, u"nothing"_s},
    };
    for (const auto &[target, alternate, expected] : cases) {
        const auto document = documentWithLink(target);
        // The document needs a file address before the /GoToR cases, whose file names are relative
        // to its folder.
        document->setFileURL(folder.filePath(u"this.pdf"_s));
        const auto link = firstLink(*document);
        ASSERT_TRUE(link) << target.constData();
        // A new opener for each case keeps the text of one link from passing as the answer to the
        // next.
        RecordingOpener opener;
        LinkFollower::follow(*link, *document, alternate, opener);
        EXPECT_EQ(opener.said, expected) << target.constData();
    }
}

TEST(LinkFollower, APageThatLeftTheDocumentIsNotFollowed)
{
    const auto document = documentWithLink("/Dest [8 0 R /Fit]");
    const auto link = firstLink(*document);
    const auto pages = document->pages();
    // Page 3, the link's target, is dropped. The saved target lists are cut to the same two pages,
    // as lists and pages are matched by position.
    document->setPages({pages.at(0), pages.at(1)}, document->savePagesAnnotLinksDestArray().mid(0, 2));
    RecordingOpener opener;
    LinkFollower::follow(*link, *document, false, opener);
    EXPECT_EQ(opener.said, u"nothing"_s);
}

TEST(AttachmentFiles, FilesGoIntoTheFolderUnderTheirBaseNameOnly)
{
    const QTemporaryDir folder;
    const auto document = ModelFixtures::opened(ModelFixtures::pages(1));
    QList<std::shared_ptr<QBPDFFile>> files;
    // The order matters: the path ending in c.txt comes before the plain c.txt, so the last name
    // meets a file that is already there. The third name holds nothing but control characters and
    // falls back to "attachment".
    for (const QString &name : {u"../../evil.sh"_s, u"a\\b/c.txt"_s, u"\x01\x02"_s, u".."_s, u"c.txt"_s})
        files.append(QBPDFFile::fileWithData("bytes", name, document->pdfDocument()));
    const QList<AttachmentFiles::Saved> saved = AttachmentFiles(files).saveFilesToFolder(folder.path());
    ASSERT_EQ(saved.size(), 5);
    EXPECT_EQ(saved[0].name, u"evil.sh"_s);
    EXPECT_EQ(saved[1].name, u"c.txt"_s);
    EXPECT_EQ(saved[2].name, u"attachment"_s);
    EXPECT_TRUE(saved[3].skipped.contains(u"exists"_s)) << saved[3].skipped.toStdString();
    // The second c.txt is never written over the first.
    EXPECT_FALSE(saved[4].skipped.isEmpty());
    EXPECT_EQ(saved[0].bytes, 5);
    // Five files went in and three are on disk, which agrees with the two skipped entries. Hidden
    // files are listed too, so a stray dot file would show up here.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({u"attachment"_s, u"c.txt"_s, u"evil.sh"_s}));
}

TEST(AttachmentFiles, ProgramsNeverOpenAndOthersGoToAPrivateCopy)
{
    const auto document = ModelFixtures::opened(ModelFixtures::pages(1));
    QString refusal;
    // The name says text but the contents start with a script's "#!" line, so the decision cannot
    // rest on the extension alone.
    const auto script = QBPDFFile::fileWithData("#!/bin/sh\necho hi\n", u"run.txt"_s, document->pdfDocument());
    // An empty question means the file is not offered for opening, and the reason comes back
    // through the second argument.
    EXPECT_TRUE(AttachmentFiles::openQuestion(*script, &refusal).isEmpty());
    EXPECT_FALSE(refusal.isEmpty());

    const auto text = QBPDFFile::fileWithData("plain words", u"../notes.txt"_s, document->pdfDocument());
    EXPECT_TRUE(AttachmentFiles::openQuestion(*text, &refusal).contains(u"notes.txt"_s));
    const QTemporaryDir privateFolder;
    const AttachmentFiles::OpenCopy copy = AttachmentFiles::privateCopy(*text, privateFolder);
    ASSERT_FALSE(copy.path.isEmpty()) << copy.error.toStdString();
    // The stored name starts with "../", yet the copy must lie directly in the private folder and
    // not beside it.
    EXPECT_EQ(QFileInfo(copy.path).dir().absolutePath(), QDir(privateFolder.path()).absolutePath());
    // The mask 0x0077 covers Qt's permission bits for group and others. Both must be clear on the
    // file and on its folder, leaving access to the owner.
    EXPECT_EQ(QFile::permissions(copy.path) & 0x0077, QFileDevice::Permissions());
    EXPECT_EQ(QFile::permissions(privateFolder.path()) & 0x0077, QFileDevice::Permissions());
}
