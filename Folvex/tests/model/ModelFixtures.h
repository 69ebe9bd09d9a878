#pragma once

#include "model/document/FieldChange.h"
#include "model/document/OpenPipeline.h"
#include "model/document/PageChange.h"
#include "model/document/SaveReport.h"
#include "support/PdfBuilder.h"
#include <QBPDFKit/security/QBPDFEncryptionType.h>

#include <QByteArray>
#include <QObject>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

class RZPDFDocument;
class RZPDFImprint;

// Small PDF files for the model tests.
namespace ModelFixtures {
// A document of pages of the given sizes (width, height), each drawing a little text.
QByteArray pagesOfSizes(const std::vector<std::pair<double, double>> &sizes);
QByteArray pages(int count);
// One page (object 3, its content stream object 4) with the given page dictionary entries; more
// objects may be set from 5 on.
PdfBuilder onePage(const QByteArray &pageEntries, const QByteArray &content);
// One page drawing a 2 x 1 pixel grey image at (100, 100), 100 x 50 points.
// One page of `size` points wholly covered by a grey image (or with `colour`, an RGB one) of
// `pixels`, every sample `grey`; with `text`, a line of text over it.
QByteArray scanPage(QSizeF size, QSize pixels, char grey, bool text = false, bool colour = false);
QByteArray pageDrawingOneImage();
// The document encrypted (AES-128) with the passwords; `permissions` is the /P value.
QByteArray encrypted(const QByteArray &pdf, const QString &user, const QString &owner, quint32 permissions,
                     quint32 encryptionType = QBPDFEncryptionTypeAES128);
// A file the engine reads only by having the renderer redraw it: its root Pages is a Page.
QByteArray readableOnlyByRedrawing();
// A document of pages holding form fields, one widget each, all listed in the form: each
// field is given by its entries ("/FT /Tx /T (name) …").
QByteArray pagesWithFields(const QList<QList<QByteArray>> &pages);
// The entries of a text field.
QByteArray textField(const QByteArray &name, const QByteArray &entries = {});
// A one-page document, 612 × 792 with a line of text, whose page holds the annotations
// (dictionary bodies, numbered from 20).
QByteArray pageWithAnnotations(const QList<QByteArray> &annotations, const QByteArray &extraCatalog = {});
// A 612 x 792 page drawing `content` with Helvetica as /F1.
QByteArray helveticaPage(const QByteArray &content);
// A 612 x 792 page of twelve lines of English text in 24-point Helvetica, drawn under the
// matrix `turn` ("a b c d e f"), for a recognition that must read the lines or their turn.
QByteArray linesOfText(const QByteArray &turn = "1 0 0 1 0 0");
// Whether Tesseract's traineddata of the language ("eng", "osd") is installed.
bool hasTesseractData(const QString &language);
// Reads PDF data into a new document; the test fails unless it opens without a question.
std::shared_ptr<RZPDFDocument> opened(const QByteArray &pdf);
// Signed 16-bit samples as a sound stream keeps them: big-endian.
QByteArray bigEndianSamples(const QList<qint16> &samples);
// Writes a file of that name into the folder and returns its path.
QString writeFile(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes);
// The bytes of a file; none when it cannot be read.
QByteArray contentsOf(const QString &path);
// Without any white space, no-break spaces included.
QString withoutWhiteSpace(QString text);
// A red 100 x 50 pixel picture put on the document's first page at (100, 100), 100 x 50 points.
std::shared_ptr<RZPDFImprint> addPicture(const RZPDFDocument &document);
}

// What a run of folvexdoc printed and how it ended.
struct ToolRun
{
    int status = -1;
    QString out;
    QString err;
};
// Runs a program and waits for it (two minutes at most); `inChild` runs in the child before
// the program starts (to set limits).
ToolRun runProgram(const QString &program, const QStringList &arguments, const std::function<void()> &inChild = {});
ToolRun folvexdoc(const QStringList &arguments, const std::function<void()> &inChild = {});

// The reports a document makes while the recorder lives, in order, heard on the recorder's
// thread.
class ReportRecorder
{
public:
    enum class Kind { pagesChanged, savedOrReverted, reordered, saveFinished, fieldChanged };
    struct Report
    {
        Kind kind;
        PageChange change; // of pagesChanged
        SaveReport save;   // of saveFinished
        FieldChange field; // of fieldChanged
    };

    explicit ReportRecorder(const RZPDFDocument &document);
    std::vector<Kind> kinds() const;
    const std::vector<Report> &reports() const { return m_reports; }

private:
    std::vector<Report> m_reports;
    QObject m_context; // last: the connections end first
};

// A test whose files live in a temporary folder of its own.
class FolderTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return m_folder.filePath(name); }
    // Writes `bytes` as the folder's file `name` and answers its path.
    QString file(const QString &name, const QByteArray &bytes) const;

private:
    QTemporaryDir m_folder;
};
