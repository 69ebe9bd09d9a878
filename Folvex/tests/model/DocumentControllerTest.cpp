/*
 * Tests what happens around opening documents: the list of recent files, links to other PDFs, the
 * open dialog at launch and the file types it offers. The recent list lives in the preferences, so
 * it may hold a value of the wrong kind. A link's destination is held by path until it is asked
 * for, and a reopen request is held until the next question about the dialog; both are used up by
 * that one answer.
 */
#include "model/ModelFixtures.h"
#include "model/document/DocumentController.h"
#include "model/import/WordDocumentImport.h"
#include "platform/UserDefaults.h"

#include <QBPDFKit/navigation/QBPDFDestination.h>

#include <QFile>
#include <QTemporaryDir>
#include <QImageReader>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class DocumentControllerTest : public ::testing::Test
{
protected:
    QString file(const QString &name, const QByteArray &data) { return ModelFixtures::writeFile(m_dir, name, data); }

    // Declared in order of use: the controller needs the preferences, which need the directory.
    QTemporaryDir m_dir;
    UserDefaults m_defaults{m_dir.filePath(u"prefs.conf"_s)};
    DocumentController m_controller{m_defaults};
};

TEST_F(DocumentControllerTest, TheRecentListKeepsTheTenNewestEachOnce)
{
    for (int i = 0; i < 12; ++i)
        m_controller.noteNewRecentDocument(m_dir.filePath(u"%1.pdf"_s.arg(i)));
    m_controller.noteNewRecentDocument(m_dir.filePath(u"5.pdf"_s));
    const QStringList recent = m_controller.recentDocuments();
    // After twelve files the list holds 11 down to 2; noting 5 again moves it to the front and
    // drops nothing further. None of these files exists, so the list goes by path alone.
    ASSERT_EQ(recent.size(), 10);
    EXPECT_EQ(recent.first(), m_dir.filePath(u"5.pdf"_s));
    EXPECT_EQ(recent.at(1), m_dir.filePath(u"11.pdf"_s));
    EXPECT_EQ(recent.count(m_dir.filePath(u"5.pdf"_s)), 1);
    EXPECT_FALSE(recent.contains(m_dir.filePath(u"1.pdf"_s)));
    // A stored list of the wrong kind reads as empty.
    m_defaults.setObject(DocumentController::recentDocumentsKey, 42);
    EXPECT_TRUE(m_controller.recentDocuments().isEmpty());
    m_controller.noteNewRecentDocument(m_dir.filePath(u"a.pdf"_s));
    m_controller.clearRecentDocuments();
    EXPECT_TRUE(m_controller.recentDocuments().isEmpty());
}

TEST_F(DocumentControllerTest, OnlyALinkedPDFOpensHereAndItsDestinationWaitsForItsWindow)
{
    const auto destination = std::make_shared<QBPDFDestination>();
    const QString pdf = file(u"linked.pdf"_s, "%PDF-1.4\n%...\n");
    const QString script = file(u"looks.pdf"_s, "#!/bin/sh\nrm -rf ~\n");
    // A PDF by its content under another name is not opened from a link either.
    const QString renamed = file(u"linked.sh"_s, "%PDF-1.4\n%...\n");
    EXPECT_EQ(m_controller.openPDFAtPath(m_dir.filePath(u"none.pdf"_s), destination), DocumentController::LinkedFile::missing);
    // A directory counts as missing too, not as a file of the wrong kind.
    EXPECT_EQ(m_controller.openPDFAtPath(m_dir.path(), destination), DocumentController::LinkedFile::missing);
    // Both the name and the content have to say PDF: the script fails on its content, linked.sh on
    // its name. A refused link leaves no destination waiting.
    for (const QString &refused : {script, renamed}) {
        EXPECT_EQ(m_controller.openPDFAtPath(refused, destination), DocumentController::LinkedFile::notPDF);
        EXPECT_EQ(m_controller.destinationToOpenDocumentAtPath(refused), nullptr);
    }
    EXPECT_EQ(m_controller.openPDFAtPath(pdf, destination), DocumentController::LinkedFile::openHere);
    EXPECT_EQ(m_controller.destinationToOpenDocumentAtPath(pdf), destination);
    // Taken once.
    EXPECT_EQ(m_controller.destinationToOpenDocumentAtPath(pdf), nullptr);
}

TEST_F(DocumentControllerTest, TheOpenDialogWaitsForLaunchAndSkipsTheRequestAfterAReopen)
{
    struct Case
    {
        bool reopened, fullyLaunched, showOnLaunch, shown;
    };
    // Before launch has finished, the showOnLaunch setting decides; afterwards the dialog is shown
    // even with the setting off. In the last case a reopen request wins over both.
    for (const Case &c : {Case{false, false, false, false}, Case{false, false, true, true}, Case{false, true, false, true},
                          Case{true, true, true, false}}) {
        DocumentController controller(m_defaults);
        if (c.reopened)
            controller.reopenDocumentRequested();
        EXPECT_EQ(controller.mayShowOpenPanel(c.fullyLaunched, c.showOnLaunch), c.shown);
        // The reopen answers one request only.
        EXPECT_EQ(controller.mayShowOpenPanel(true, true), true);
    }
}

TEST_F(DocumentControllerTest, TheOpenDialogOffersPDFPicturesAndTextDocumentsButNotPostScript)
{
    const QStringList filters = DocumentController::openNameFilters();
    ASSERT_EQ(filters.size(), 2);
    // Takes the text after the first bracket, drops the closing one and splits at spaces, so "Name
    // (*.pdf *.png)" would give two patterns.
    const QStringList patterns = filters.first().section(u'(', 1).chopped(1).split(u' ');
    for (const QString &pattern : {u"*.pdf"_s, u"*.png"_s, u"*.jpg"_s, u"*.docx"_s, u"*.odt"_s, u"*.rtf"_s,
                                   u"*.html"_s, u"*.md"_s, u"*.txt"_s})
        EXPECT_TRUE(patterns.contains(pattern)) << pattern.toStdString();
    for (const QString &pattern : {u"*.eps"_s, u"*.xml"_s})
        EXPECT_FALSE(patterns.contains(pattern)) << pattern.toStdString();
    // Each offered name is one the open path takes.
    const QList<QByteArray> pictures = QImageReader::supportedImageFormats();
    for (const QString &pattern : patterns) {
        const QString suffix = pattern.mid(2);
        EXPECT_TRUE(suffix == u"pdf"_s || pictures.contains(suffix.toLatin1())
                    || WordDocumentImport::isWordDocumentFile(u"file."_s + suffix))
            << pattern.toStdString();
    }
    EXPECT_EQ(filters.last(), u"All files (*)"_s);
}

} // namespace
