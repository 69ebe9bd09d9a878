/*
 * Answers the owner-password prompt and the warning about empty required fields as a user would,
 * on documents built in memory with a bare widget as the parent window. The sheets do not block,
 * so each test fetches the open sheet, answers it from outside and reads which continuation ran.
 * The password test keeps one command object through several rounds, because its state after a
 * cancel and after a grant is part of what is checked.
 */
#include "DialogAnswers.h"
#include "model/ModelFixtures.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "support/PdfBuilder.h"
#include "ui/window/OwnerPasswordCommand.h"
#include "ui/window/RequiredFieldsCheck.h"

#include <QBPDFKit/document/QBPDFDocument.h>

#include <QAction>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The longest a wait may take; a wait ends as soon as its condition holds, so a passing run does
// not spend this time.
constexpr int slowMs = 5'000;

// Encrypted with an empty user password (opened with the user's rights, nothing but reading
// allowed) and the owner password "owner".
std::shared_ptr<RZPDFDocument> restricted()
{
    // The mask leaves the bits clear that grant rights, printing among them, which is why
    // canPrint() is false until the owner password is given.
    return ModelFixtures::opened(ModelFixtures::encrypted(ModelFixtures::pages(1), {}, u"owner"_s, 0xFFFFF0C0));
}

} // namespace

// A wrong password asks again with an empty field, as often as the user tries; the right one
// grants the owner's rights and runs the waiting step once; Cancel runs the cancel step once.
TEST(OwnerPasswordCommand, AsksUntilTheRightPasswordOrCancelAndRunsOneContinuation)
{
    QWidget window;
    window.show();
    const auto document = restricted();
    OwnerPasswordCommand command(&window, document);
    ASSERT_TRUE(command.action()->isEnabled());
    ASSERT_FALSE(document->permissions().canPrint());
    int granted = 0;
    int cancelled = 0;
    command.ask([&] { ++granted; }, [&] { ++cancelled; });
    for (const QString &wrong : {u"guess"_s, u""_s}) {
        ASSERT_TRUE(command.sheet());
        EXPECT_EQ(command.sheet()->textEchoMode(), QLineEdit::Password);
        EXPECT_TRUE(command.sheet()->textValue().isEmpty());
        command.sheet()->setTextValue(wrong);
        command.sheet()->accept();
        // accept() hides the sheet just answered and the next one comes through the event loop.
        // Visibility is asked as well as existence, since a pointer alone would not tell the new
        // sheet from the old.
        ASSERT_TRUE(QTest::qWaitFor([&] { return command.sheet() && command.sheet()->isVisible(); }, slowMs)) << "asked again";
    }
    command.sheet()->reject();
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(granted, 0);

    // The same command is asked again after the cancel. The counters must end at one each, so the
    // first pair of continuations may not run a second time.
    command.ask([&] { ++granted; }, [&] { ++cancelled; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return command.sheet() != nullptr; }, slowMs));
    command.sheet()->setTextValue(u"owner"_s);
    command.sheet()->accept();
    EXPECT_EQ(granted, 1);
    EXPECT_EQ(cancelled, 1);
    EXPECT_TRUE(document->pdfDocument()->isOwner());
    EXPECT_TRUE(document->permissions().canPrint());
    EXPECT_EQ(document->documentPassword(), u"owner"_s) << "kept for saving";
    EXPECT_FALSE(command.action()->isEnabled()) << "nothing more to grant";
    QTest::qWait(50);
    EXPECT_FALSE(command.sheet() && command.sheet()->isVisible());
}

// Save with a required field empty names it and offers Save (a Save As), Go to Page and Cancel.
TEST(RequiredFieldsCheck, AnEmptyRequiredFieldIsNamedBeforeSaving)
{
    // /Ff 2 marks the field as required and it has no /V, so it counts as not filled. Object 6 is
    // the second page: the callback gets index 1 and notes "page 2".
    PdfBuilder pdf = PdfBuilder::withPages(2);
    pdf.set(20, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /Ff 2 /Rect [10 10 90 30] /P 6 0 R >>");
    pdf.set(6, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 7 0 R /Annots [20 0 R] >>");
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [20 0 R] >> >>");
    const auto document = ModelFixtures::opened(pdf.build());
    QWidget window;
    window.show();
    QStringList done;
    const RequiredFieldsCheck::Answers answers{[&] { done.append(u"save"_s); }, [&] { done.append(u"save as"_s); },
                                               [&](qint64 page) { done.append(u"page %1"_s.arg(page + 1)); }};
    const QStringList buttons{u"Save"_s, u"Go to Page"_s, u"Cancel"_s};
    for (const QString &button : buttons) {
        QMessageBox *sheet = RequiredFieldsCheck::run(&window, *document, answers);
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->text(), u"This document has form fields that are required but not yet filled."_s);
        EXPECT_EQ(sheet->informativeText(), u"The first field not filled is named: name"_s);
        if (button == u"Cancel"_s)
            ASSERT_TRUE(clickAnswer(sheet, QMessageBox::Cancel));
        for (QAbstractButton *each : sheet->buttons())
            if (each->text() == button)
                each->click();
    }
    // Save led to the Save As answer, and Cancel added nothing to the list.
    EXPECT_EQ(done, (QStringList{u"save as"_s, u"page 2"_s}));
    document->setFieldName(u"name"_s, u"Ada"_s);
    // With the field filled there is no sheet to return, and the plain save answer is called at
    // once.
    EXPECT_FALSE(RequiredFieldsCheck::run(&window, *document, answers));
    EXPECT_EQ(done.last(), u"save"_s);
}
