#pragma once

#include "model/export/PrintOptions.h"
#include "model/export/PrintSheetLayout.h"

#include <QList>
#include <QSizeF>
#include <memory>
#include <optional>
#include <vector>

class QBPDFDocument;
class QBPDFPage;
class QIODevice;
class QTextDocument;
class RZPDFBackgroundPageRenderer;
class RZPDFDocument;
class RZPDFPage;

// Print sheets written as one PDF: each page placed on its sheet as its PrintSheetLayout says,
// with the objects that print under the options, and with a frame and its notes table below it
// when notes print; then text laid out on sheets of its own (the annotations summary).
// As vectors, the page content is placed as it is (text stays text), each object's own drawing
// over it, and the notes and texts, laid out by Qt's PDF writer, are placed the same way. As
// images (a document that may not be printed at full resolution), each page with its objects is
// drawn at a bounded resolution, its content asked of the background page renderer. Main thread.
class PrintSheetWriter
{
public:
    // Vectors, or images of at most this many dots per inch.
    using Resolution = std::optional<double>;
    static constexpr double restrictedDotsPerInch = 150;

    PrintSheetWriter(RZPDFBackgroundPageRenderer &renderer, const PrintOptions &options, Resolution imageDotsPerInch);
    ~PrintSheetWriter();
    // Vectors when the document may be printed at full resolution, else images of at most
    // restrictedDotsPerInch.
    static Resolution resolutionFor(const RZPDFDocument &document);

    // A sheet of `sheetSize` showing the page placed by `layout`, centred on it.
    void addPage(const std::shared_ptr<RZPDFPage> &page, const PrintSheetLayout &layout, QSizeF sheetSize);
    // The text on as many sheets of `paper` as it needs, within `margin` on every side.
    void addText(std::unique_ptr<QTextDocument> text, QSizeF paper, double margin);

    struct Written
    {
        qint64 sheets = 0;
        // The pages that could not be drawn; their sheets are blank.
        QList<std::shared_ptr<RZPDFPage>> blankPages;
    };
    // Writes the sheets; none when there are none or the device refused the bytes.
    std::optional<Written> write(QIODevice &device);

private:
    struct Sheet;
    struct Text;
    // The notes of every sheet (when notes print) and the texts, laid out by Qt's PDF writer on
    // pages of their own: which page holds each sheet's notes (-1 for none), and how many
    // pages each text takes from the first text page on.
    struct LaidOut
    {
        std::shared_ptr<QBPDFDocument> document;
        std::vector<qsizetype> notesPages;
        qsizetype firstTextPage = 0;
        std::vector<qsizetype> textPages;
        std::shared_ptr<QBPDFPage> page(qsizetype index) const;
    };
    LaidOut layOutNotesAndTexts() const;
    std::optional<Written> writeVectors(QIODevice &device);
    std::optional<Written> writeImages(QIODevice &device, double dotsPerInch);

    RZPDFBackgroundPageRenderer &m_renderer;
    PrintOptions m_options;
    Resolution m_imageDotsPerInch;
    std::vector<Sheet> m_sheets;
    std::vector<Text> m_texts;
};
