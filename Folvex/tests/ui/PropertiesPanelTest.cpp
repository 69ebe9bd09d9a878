/*
 * Tests the properties panel and its views, along with the dialogs for saving and for the owner
 * password. The panel learns of a selection or a closed document from the shared notification
 * center, so its tests emit those signals and then work the widgets. The single views and dialogs
 * are tested without the panel, by giving them a document, a selection or a protection directly.
 * Results are read from the document, from its bytes opened again, or from the qpdf command line
 * tool, which must be installed for the encryption tests.
 */
#include "model/ModelFixtures.h"
#include "model/document/OpenPipeline.h"
#include "model/document/RZPDFDocument.h"
#include "model/forms/RZPDFFormField.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "render/RZPDFBackgroundPageRenderer.h"
#include "ui/inspector/DocInfoView.h"
#include "ui/inspector/FormFieldControls.h"
#include "ui/inspector/OwnerPasswordDialog.h"
#include "ui/inspector/PropertiesPanel.h"
#include "ui/inspector/SecurityView.h"
#include "ui/inspector/ToolsView.h"
#include "ui/pageview/NotificationCenter.h"
#include "ui/pageview/RZPDFDocDisplay.h"
#include "ui/window/SaveAsDialog.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidget.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetButton.h>
#include <QBPDFKit/annotations/QBPDFAnnotationWidgetChoice.h>
#include <QBPDFKit/support/UndoManager.h>

#include <QApplication>
#include <QTimer>
#include <QDialog>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class PropertiesPanelTest : public ::testing::Test
{
protected:
    // This is SetUp() and not a constructor because ASSERT_EQ leaves by a return statement, which
    // a constructor does not allow.
    void SetUp() override
    {
        // The page gets three fields whose order the tests rely on: the text fields "first" and
        // "second" at 0 and 1, and the check box "box" at 2.
        m_document = ModelFixtures::opened(ModelFixtures::pagesWithFields(
            {{ModelFixtures::textField("first"), ModelFixtures::textField("second"), "/FT /Btn /T (box) /AS /Off"}}));
        m_view.setDocument(m_document);
        m_fields = m_document->pageAtIndex(0)->widgets();
        ASSERT_EQ(m_fields.size(), 3);
    }
    // Announces a selection in the name of the view without changing what the view itself has
    // selected. The panel hears it as it would a real one.
    void select(const QList<std::shared_ptr<RZPDFImprint>> &selection)
    {
        Q_EMIT NotificationCenter::shared().docSelectionChanged(&m_view, selection);
    }

    // The view is built on the renderer and so has to follow it. The panel remembers the view it
    // heard from last and, being last here, is destroyed before that view.
    RZPDFBackgroundPageRenderer m_renderer;
    RZPDFDocDisplay m_view{m_renderer};
    std::shared_ptr<RZPDFDocument> m_document;
    QList<std::shared_ptr<RZPDFImprint>> m_fields;
    PropertiesPanel m_panel;
};

} // namespace

TEST_F(PropertiesPanelTest, TheNameFieldTakesOneFieldAndRefusesAnotherKindsName)
{
    QLineEdit &name = m_panel.toolsView().nameField();
    select({m_fields.at(0), m_fields.at(1)});
    // With two fields there is no single name to show, so the field is empty and disabled.
    EXPECT_FALSE(name.isEnabled());
    EXPECT_TRUE(name.text().isEmpty());

    select({m_fields.at(0)});
    ASSERT_TRUE(name.isEnabled());
    EXPECT_EQ(name.text(), u"first"_s);

    // The check box's name: red, and Return does not rename.
    name.selectAll();
    QTest::keyClicks(&name, u"box"_s);
    // "box" belongs to a check box, and a text field cannot share a name with another kind of
    // field. The input stays in the line, but it is not accepted.
    EXPECT_FALSE(name.hasAcceptableInput());
    EXPECT_EQ(name.palette().color(QPalette::Text), QColor(Qt::red));
    QTest::keyClick(&name, Qt::Key_Return);
    EXPECT_EQ(m_fields.at(0)->fieldName(), u"first"_s);
    EXPECT_FALSE(m_document->isDocumentEdited());

    // Another text field's name is shared (one field of the file); the window need not show.
    name.selectAll();
    QTest::keyClicks(&name, u"second"_s);
    EXPECT_NE(name.palette().color(QPalette::Text), QColor(Qt::red));
    QTest::keyClick(&name, Qt::Key_Return);
    EXPECT_EQ(m_fields.at(0)->fieldName(), u"second"_s);
    EXPECT_TRUE(m_document->isDocumentEdited());
    // The rename is a single undo step: one undo gives "first" back and one redo "second".
    m_document->undoManager().undo();
    EXPECT_EQ(m_fields.at(0)->fieldName(), u"first"_s);
    m_document->undoManager().redo();
    EXPECT_EQ(m_fields.at(0)->fieldName(), u"second"_s);
}

TEST_F(PropertiesPanelTest, TheFormControlsShowMixedValuesAndSetEverySelectedField)
{
    FormFieldControls &controls = m_panel.toolsView().formFieldControls();
    auto *required = controls.findChild<QCheckBox *>(u"requiredButton"_s);
    auto *sizeToFit = controls.findChild<QCheckBox *>(u"sizeToFitButton"_s);
    auto *tooltip = controls.findChild<QLineEdit *>(u"tooltipField"_s);
    ASSERT_TRUE(required && sizeToFit && tooltip);
    // The cast to a reference throws when a field is of another class, so a wrong index cannot
    // pass for "not required".
    const auto isRequired = [this](int i) {
        return dynamic_cast<RZPDFFormField &>(*m_fields.at(i)).required();
    };
    // Making only the first field required prepares the mixed state that the next selection shows.
    select({m_fields.at(0)});
    required->click();
    ASSERT_TRUE(isRequired(0));

    select({m_fields.at(0), m_fields.at(1)});
    EXPECT_EQ(required->checkState(), Qt::PartiallyChecked);
    // A click on the mixed state sets both fields instead of turning each one over: the first was
    // required already and stays so.
    required->click();
    EXPECT_TRUE(isRequired(0) && isRequired(1));
    EXPECT_EQ(required->checkState(), Qt::Checked);
    EXPECT_FALSE(required->isTristate()) << "the mixed state is offered only while shown";

    // With the check box, only the required box and the tooltip are usable.
    select({m_fields.at(0), m_fields.at(2)});
    EXPECT_TRUE(required->isEnabled());
    EXPECT_FALSE(sizeToFit->isEnabled());
    EXPECT_EQ(sizeToFit->checkState(), Qt::Unchecked);
    tooltip->setText(u"Fill me"_s);
    // setText does not count as finishing an edit, so the signal that makes the controls write the
    // tooltip is sent here.
    Q_EMIT tooltip->editingFinished();
    // The document is written to bytes and opened again, which shows that the tooltip reached both
    // fields in the file and not only the objects in memory.
    const auto saved = ModelFixtures::opened(m_document->pdfDocument()->dataRepresentationForUpdatedDocument());
    for (const QString &name : {u"first"_s, u"box"_s})
        EXPECT_EQ(std::static_pointer_cast<QBPDFAnnotationWidget>(saved->widgetsNamed(name).value(0)->pdfImprint())->tooltip(),
                  u"Fill me"_s)
            << name.toStdString();
}

TEST_F(PropertiesPanelTest, TheInformationFollowsTheViewAndEmptiesWhenItsDocumentCloses)
{
    // "someday" is not a PDF date, so the creation field has to stay empty instead of showing the
    // raw text.
    m_document->pdfDocument()->setDocumentAttributes({{u"Title"_s, u"Report"_s}, {u"CreationDate"_s, u"someday"_s}});
    m_panel.setCategory(PropertiesPanel::documentInfo);
    // Even an empty selection names its view, which is enough for the panel to show that view's
    // document.
    select({});
    auto *title = m_panel.docInfoView().findChild<QLineEdit *>(u"title"_s);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), u"Report"_s);
    EXPECT_TRUE(m_panel.docInfoView().findChild<QLineEdit *>(u"created"_s)->text().isEmpty());
    // The document was opened from bytes and not from a file, and its size is shown as zero.
    EXPECT_EQ(m_panel.docInfoView().findChild<QLineEdit *>(u"file-size"_s)->text(), u"Zero KB"_s);
    EXPECT_EQ(m_panel.docInfoView().findChild<QLineEdit *>(u"page-size"_s)->text(), u"612 x 792"_s);

    title->setFocus();
    title->selectAll();
    QTest::keyClicks(title, u"Summary"_s);
    QTest::keyClick(title, Qt::Key_Return);
    const QVariantMap attributes = m_document->pdfDocument()->documentAttributes();
    EXPECT_EQ(attributes.value(u"Title"_s).toString(), u"Summary"_s);
    // The shown creator is written back, an empty one as an empty entry.
    EXPECT_TRUE(attributes.contains(u"Creator"_s));
    EXPECT_TRUE(m_document->isDocumentEdited());

    // Closing must also make the panel forget the view, or it would keep a pointer to a view that
    // may soon be gone.
    Q_EMIT NotificationCenter::shared().docDisplayDocumentClosed(&m_view);
    EXPECT_TRUE(title->text().isEmpty());
    EXPECT_FALSE(title->isEnabled());
    EXPECT_EQ(m_panel.lastSelectedDocDisplay(), nullptr);
}

TEST(SaveAsDialogTest, StaysOpenWithTheAlertWhilePasswordsDisagree)
{
    SaveAsDialog dialog(nullptr, {});
    // open() returns at once, unlike exec(), so the test can go on and type into the dialog.
    dialog.open();
    auto *encryption = dialog.findChild<QComboBox *>(u"encryption"_s);
    auto *password = dialog.findChild<QLineEdit *>(u"password"_s);
    auto *verify = dialog.findChild<QLineEdit *>(u"verify"_s);
    ASSERT_TRUE(encryption && password && verify);
    EXPECT_FALSE(password->isEnabled());
    // The entry is found by the scheme number stored with it, the same 2 that the plan reports at
    // the end. The password fields become usable only once the entry is activated.
    encryption->setCurrentIndex(encryption->findData(2u));
    Q_EMIT encryption->activated(encryption->currentIndex());
    ASSERT_TRUE(password->isEnabled());
    QTest::keyClicks(password, u"one"_s);
    QTest::keyClicks(verify, u"two"_s);
    // "one" and "two" differ, so accept() must refuse: the dialog stays visible and shows its
    // alert.
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_TRUE(dialog.refusalAlert());
    EXPECT_EQ(dialog.refusalAlert()->text(), u"Password Mismatch"_s);
    dialog.refusalAlert()->close();
    // Completes the deletion of the closed alert. Only then does a null alert after the second
    // accept() mean that no new one was shown.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    verify->clear();
    QTest::keyClicks(verify, u"one"_s);
    dialog.accept();
    EXPECT_FALSE(dialog.refusalAlert());
    EXPECT_EQ(dialog.plan().encryptionType, 2u);
    EXPECT_EQ(dialog.plan().userPassword, u"one"_s);
}

TEST(SecurityViewTest, TheOwnerPasswordUnlocksThePermissionsAndAWrongOneOnlyEmptiesTheField)
{
    // In the permission bits of a PDF the value 4 stands for printing. Taking it out of 0xFFFFFFFC
    // leaves 0xFFFFFFF8, so this document may not be printed until the owner allows it.
    const auto document = ModelFixtures::opened(
        ModelFixtures::encrypted(ModelFixtures::pages(1), QString(), u"boss"_s, 0xFFFFFFFC & ~quint32(4)));
    SecurityView view;
    view.setDocument(document);
    auto *owner = view.findChild<QLineEdit *>(u"ownerPassword"_s);
    auto *print = view.findChild<QCheckBox *>(u"print"_s);
    ASSERT_TRUE(owner && print);
    EXPECT_TRUE(owner->isEnabled());
    EXPECT_FALSE(print->isEnabled());
    EXPECT_FALSE(print->isChecked());
    // "Encryption: " is 12 characters long. Only this beginning is compared, so the name of the
    // scheme may change.
    EXPECT_EQ(view.findChild<QLabel *>(u"encryption"_s)->text().left(12), u"Encryption: "_s);

    QTest::keyClicks(owner, u"wrong"_s);
    QTest::keyClick(owner, Qt::Key_Return);
    // A wrong password empties the field for another try and leaves the permissions locked and the
    // document unedited.
    EXPECT_TRUE(owner->text().isEmpty());
    EXPECT_FALSE(print->isEnabled());
    EXPECT_FALSE(document->isDocumentEdited());

    QTest::keyClicks(owner, u"boss"_s);
    QTest::keyClick(owner, Qt::Key_Return);
    // The right password swaps the two: the permissions can now be changed, and the password field
    // is disabled because it has done its work.
    ASSERT_TRUE(print->isEnabled());
    EXPECT_FALSE(owner->isEnabled());
    // The box was unticked, so one click allows printing, and the changed permission marks the
    // document as edited.
    print->click();
    EXPECT_TRUE(document->userPermissions().canPrint());
    EXPECT_TRUE(document->isDocumentEdited());
}

TEST(SaveAsDialogTest, TiffTakesItsSuffixAndLeavesNoEncryption)
{
    // The dialog starts from a document that is already protected, so the missing encryption at
    // the end is the work of the TIFF format.
    DocumentProtection protection;
    protection.scheme = 2;
    protection.documentPassword = u"kept"_s;
    SaveAsDialog dialog(nullptr, protection);
    auto *format = dialog.findChild<QComboBox *>(u"saveFormat"_s);
    auto *password = dialog.findChild<QLineEdit *>(u"password"_s);
    ASSERT_TRUE(format && password);
    // A document saved with a password shows it.
    EXPECT_EQ(password->text(), u"kept"_s);
    EXPECT_TRUE(password->isEnabled());

    // The entry is found by its data, where 4 is TIFF. Activating it changes the suffix and
    // disables the encryption controls.
    format->setCurrentIndex(format->findData(4));
    Q_EMIT format->activated(format->currentIndex());
    EXPECT_EQ(dialog.defaultSuffix(), u"tiff"_s);
    EXPECT_FALSE(password->isEnabled());
    EXPECT_FALSE(dialog.findChild<QComboBox *>(u"encryption"_s)->isEnabled());
    const SavePlan plan = dialog.plan();
    EXPECT_EQ(plan.format, SavePlan::Format::tiff);
    EXPECT_EQ(plan.tiffPixelsPerInch, 72);
    // The type is empty and not 2: the scheme the document came with is left out of the plan.
    EXPECT_FALSE(plan.encryptionType);
}

TEST(SaveAsDialogTest, AnotherSchemeForAFileOpenedAsOwnerKeepsBothPasswords)
{
    QTemporaryDir folder;
    const quint32 noPrinting = 0xFFFFFFFC & ~quint32(4);
    const auto document = RZPDFDocument::create();
    OpenPipeline pipeline(document);
    // Opening a protected file takes two steps. Reading the bytes only reports that a password is
    // needed, and the answer then opens the document. Here the answer is the owner's password, so
    // the document is open with full rights although it has a user password too.
    ASSERT_TRUE(pipeline
                    .readFromData(ModelFixtures::encrypted(ModelFixtures::pages(1), u"user"_s, u"owner"_s, noPrinting),
                                  DocumentType::pdf)
                    .needsPassword);
    ASSERT_TRUE(pipeline.answerPassword(u"owner"_s).opened);
    SaveAsDialog dialog(nullptr, DocumentProtection::of(*document));
    auto *encryption = dialog.findChild<QComboBox *>(u"encryption"_s);
    auto *password = dialog.findChild<QLineEdit *>(u"password"_s);
    ASSERT_TRUE(encryption && password);
    // The fields are the user's password: the owner's is never shown there.
    EXPECT_EQ(password->text(), QString());
    encryption->setCurrentIndex(encryption->findText(u"AES-256 (PDF 2.0, readers since 2008)"_s));
    Q_EMIT encryption->activated(encryption->currentIndex());
    // The password field is empty, yet the dialog does not refuse the new scheme.
    EXPECT_FALSE(dialog.options().refusal());

    const QString target = folder.filePath(u"aes256.pdf"_s);
    DocumentAlert error;
    ASSERT_TRUE(document->writeSafelyToURL(target, SaveOperation::saveAs, dialog.plan(), &error)) << qPrintable(error.oneLine());
    // The document keeps the password it was opened with after the save.
    EXPECT_EQ(document->documentPassword(), u"owner"_s);
    // Asks qpdf how the saved file looks to the holder of a given password. Both output channels
    // are joined so that an error from qpdf appears in the message of a failed check.
    const auto shown = [&target](const QString &password) {
        QProcess qpdf;
        qpdf.start(u"qpdf"_s, {u"--password="_s + password, u"--show-encryption"_s, target});
        qpdf.waitForFinished();
        return QString::fromUtf8(qpdf.readAllStandardOutput() + qpdf.readAllStandardError());
    };
    const QString asUser = shown(u"user"_s);
    // Revision 6 of the standard security handler is the AES-256 scheme of PDF 2.0.
    EXPECT_TRUE(asUser.contains(u"R = 6"_s)) << qPrintable(asUser);
    // The ban on printing has to survive the change of scheme.
    EXPECT_TRUE(asUser.contains(u"print low resolution: not allowed"_s)) << qPrintable(asUser);
    // qpdf names the owner password when the one supplied matches it. It must not do so for "user"
    // but must for "owner", which shows that the two passwords are still separate.
    EXPECT_FALSE(asUser.contains(u"owner password"_s)) << qPrintable(asUser);
    const QString asOwner = shown(u"owner"_s);
    EXPECT_TRUE(asOwner.contains(u"Supplied password is owner password"_s)) << qPrintable(asOwner);
}

TEST(SecurityViewTest, AddingAnOwnerPasswordProtectsThePlainDocumentWithAes128)
{
    QTemporaryDir folder;
    const auto document = ModelFixtures::opened(ModelFixtures::pages(1));
    SecurityView view;
    view.setDocument(document);
    auto *addChange = view.findChild<QPushButton *>(u"addChange"_s);
    ASSERT_TRUE(addChange && addChange->isEnabled());
    EXPECT_EQ(addChange->text(), u"Add Owner Password\u2026"_s);
    // The click returns with the password dialog still open, so the test finds it among the view's
    // children and fills it in.
    addChange->click();
    auto *dialog = view.findChild<OwnerPasswordDialog *>();
    ASSERT_TRUE(dialog);
    const auto fields = dialog->findChildren<QLineEdit *>();
    ASSERT_EQ(fields.size(), 2);
    // The password is typed twice, and the two fields must agree before OK is taken.
    QTest::keyClicks(fields.at(0), u"boss"_s);
    QTest::keyClicks(fields.at(1), u"boss"_s);
    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();

    EXPECT_TRUE(document->isDocumentEdited());
    // The button's text tells whether there is an owner password, and it changes as soon as the
    // dialog is accepted.
    EXPECT_EQ(addChange->text(), u"Change Owner Password\u2026"_s);
    auto *presets = view.findChild<QComboBox *>(u"presets"_s);
    ASSERT_TRUE(presets->isEnabled());
    // The preset is chosen by its data. Preset 3 is the one whose effect is seen in the saved
    // file, where other changes are not allowed.
    presets->setCurrentIndex(presets->findData(3));
    Q_EMIT presets->activated(presets->currentIndex());

    const QString target = folder.filePath(u"owned.pdf"_s);
    DocumentAlert error;
    ASSERT_TRUE(document->writeSafelyToURL(target, SaveOperation::saveAs, {}, &error)) << qPrintable(error.oneLine());
    QProcess qpdf;
    qpdf.start(u"qpdf"_s, {u"--password=boss"_s, u"--show-encryption"_s, target});
    ASSERT_TRUE(qpdf.waitForFinished());
    const QString shown = QString::fromUtf8(qpdf.readAllStandardOutput());
    // Revision 4 of the standard security handler is the one that brought AES with 128-bit keys to
    // PDF.
    EXPECT_TRUE(shown.contains(u"R = 4"_s)) << qPrintable(shown);
    EXPECT_TRUE(shown.contains(u"modify other: not allowed"_s)) << qPrintable(shown);
    // The user password stays empty: the file opens without one.
    qpdf.start(u"qpdf"_s, {u"--check"_s, target});
    ASSERT_TRUE(qpdf.waitForFinished());
    // qpdf ends with 0 only when it found neither errors nor warnings.
    EXPECT_EQ(qpdf.exitCode(), 0) << qPrintable(QString::fromUtf8(qpdf.readAllStandardError()));
}

TEST(SecurityViewTest, RemovingTheOwnerPasswordAddedSavesThePlainFile)
{
    QTemporaryDir folder;
    const auto document = ModelFixtures::opened(ModelFixtures::pages(1));
    SecurityView view;
    view.setDocument(document);
    auto *addChange = view.findChild<QPushButton *>(u"addChange"_s);
    ASSERT_TRUE(addChange);
    // Runs the password dialog once. An empty password means removing: the button is found by its
    // text. Any other password is typed into every field and confirmed with OK. A failed assertion
    // in here leaves only this function, not the test.
    const auto choose = [&view, addChange](const QString &password) {
        addChange->click();
        auto *dialog = view.findChild<OwnerPasswordDialog *>();
        ASSERT_TRUE(dialog);
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        if (password.isEmpty()) {
            for (QPushButton *button : buttons->findChildren<QPushButton *>())
                if (button->text() == u"Remove"_s)
                    button->click();
        } else {
            for (QLineEdit *field : dialog->findChildren<QLineEdit *>())
                QTest::keyClicks(field, password);
            buttons->button(QDialogButtonBox::Ok)->click();
        }
        // The closed dialog is deleted later by an event. Without this, the next call could find
        // the old dialog instead of the new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    choose(u"boss"_s);
    auto *presets = view.findChild<QComboBox *>(u"presets"_s);
    // A restriction is set before the removal, so the plain file at the end shows that it did not
    // keep the encryption alive.
    presets->setCurrentIndex(presets->findData(3));
    Q_EMIT presets->activated(presets->currentIndex());
    ASSERT_EQ(addChange->text(), u"Change Owner Password\u2026"_s);
    // Remove: no user password and no owner password protect nothing.
    choose(QString());
    EXPECT_EQ(addChange->text(), u"Add Owner Password\u2026"_s);
    EXPECT_TRUE(document->isDocumentEdited());

    const QString target = folder.filePath(u"plain.pdf"_s);
    DocumentAlert error;
    ASSERT_TRUE(document->writeSafelyToURL(target, SaveOperation::saveAs, {}, &error)) << qPrintable(error.oneLine());
    QProcess qpdf;
    qpdf.start(u"qpdf"_s, {u"--show-encryption"_s, target});
    ASSERT_TRUE(qpdf.waitForFinished());
    const QString shown = QString::fromUtf8(qpdf.readAllStandardOutput());
    EXPECT_TRUE(shown.contains(u"File is not encrypted"_s)) << qPrintable(shown);
}

TEST(FormFieldControlsChoices, TheTableAddsRenamesAndRemovesTheOneChoiceFieldsItems)
{
    // An entry of /Opt is either one text or a pair with the export value first and the shown name
    // second. So (a) has only a name, and [(bv) (b)] gives row 1 the name "b" and the value "bv".
    const auto document = ModelFixtures::opened(
        ModelFixtures::pagesWithFields({{"/FT /Ch /T (list) /Opt [(a) [(bv) (b)]]", "/FT /Ch /T (other)"}}));
    const auto list = document->widgetsNamed(u"list"_s).value(0);
    // Reads the options from the annotation at every call, so each check sees what the table has
    // written so far.
    const auto options = [&list] {
        return std::static_pointer_cast<QBPDFAnnotationWidgetChoice>(list->pdfImprint())->options();
    };
    FormFieldControls controls;
    auto *table = controls.findChild<QTableWidget *>(u"choicesTable"_s);
    auto *add = controls.findChild<QPushButton *>(u"choicesTableAdd"_s);
    auto *remove = controls.findChild<QPushButton *>(u"choicesTableRemove"_s);
    ASSERT_TRUE(table && add && remove);
    controls.updateWithSelection(nullptr, {list, document->widgetsNamed(u"other"_s).value(0)});
    EXPECT_FALSE(add->isEnabled()) << "two choice fields share no table";

    controls.updateWithSelection(nullptr, {list});
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(1, 0)->text(), u"b"_s);
    EXPECT_EQ(table->item(1, 1)->text(), u"bv"_s);
    add->click();
    ASSERT_EQ(table->rowCount(), 3);
    // Changing the text of a cell is enough to write it to the field. The new item has a name but
    // no value of its own, which is why its value is empty in the comparison below.
    table->item(2, 0)->setText(u"Cee"_s);
    EXPECT_EQ(options().value(2).name, u"Cee"_s);
    // Remove acts on the current row. Row 0 is "a", so "b" and "Cee" remain, in that order.
    table->setCurrentCell(0, 0);
    ASSERT_TRUE(remove->isEnabled());
    remove->click();
    EXPECT_EQ(options(), QList<qbpdf::ChoiceOption>({{u"b"_s, u"bv"_s}, {u"Cee"_s, {}}}));
    EXPECT_EQ(table->rowCount(), 2);
}

// A selected submit button's Advanced button opens the submit sheet; OK gives it the target.
TEST(ToolsViewSubmit, AdvancedSetsTheSubmitButtonsTarget)
{
    // The flag 65536 is bit 17 of the field flags, which makes a button field a push button
    // instead of a check box. Its action already submits to an address, which the sheet has to
    // show first.
    const auto document = ModelFixtures::opened(ModelFixtures::pagesWithFields(
        {{"/FT /Btn /T (send) /Ff 65536 /A << /S /SubmitForm /F << /FS /URL /F (https://old/) >> /Flags 4 >>",
          ModelFixtures::textField("a")}}));
    ToolsView tools;
    auto *advanced = tools.findChild<QPushButton *>(u"buttonAdvanced"_s);
    ASSERT_TRUE(advanced);
    tools.updateWithSelection(nullptr, {document->widgetsNamed(u"a"_s).value(0)});
    // isVisibleTo asks whether the button would be seen if the view were. The view is not shown in
    // this test, so isVisible() would be false in both cases.
    EXPECT_FALSE(advanced->isVisibleTo(&tools));
    const auto send = document->widgetsNamed(u"send"_s).value(0);
    tools.updateWithSelection(nullptr, {send});
    ASSERT_TRUE(advanced->isVisibleTo(&tools));
    // The click below returns only when the modal sheet is closed, so the function that fills in
    // and accepts the sheet is queued before it.
    QTimer::singleShot(0, [] {
        auto *sheet = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_TRUE(sheet);
        auto *url = sheet->findChild<QLineEdit *>(u"urlField"_s);
        ASSERT_TRUE(url);
        EXPECT_EQ(url->text(), u"https://old/"_s);
        url->setText(u"https://new/"_s);
        sheet->accept();
    });
    advanced->click();
    // The address is read from the button's own annotation, so the sheet's text must have been
    // written to the field and not only kept in the view.
    EXPECT_EQ(std::static_pointer_cast<QBPDFAnnotationWidgetButton>(send->pdfImprint())->submitURLString(), u"https://new/"_s);
}
