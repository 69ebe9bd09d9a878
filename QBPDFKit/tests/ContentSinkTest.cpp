/*
 * Runs the content parser over one small hand-written stream and checks what it reports to a sink
 * that has no page. The test builds a document, fetches the stream and a resource dictionary by
 * object number, and hands both to the parser, the resources by way of the sink. The sink supplies
 * the display space, resources and graphics states on request and turns what it is told into
 * strings. These are compared as one joined string, so order counts as much as content. The
 * structure filled alongside is then walked for its text elements.
 */
#include "content/ContentSink.h"
#include "content/ContentParser.h"
#include <QBPDFKit/content/QBPDFContentPath.h>
#include <QBPDFKit/content/QBPDFStreamList.h>
#include <QBPDFKit/content/QBPDFStreamStructure.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include "document/QBPDFDocumentDetail.h"
#include <QBPDFKit/images/QBPDFImage.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/graphics/QBPDFGraphicsState.h>
#include "support/PdfBuilder.h"
#include <QBPDFKit/text/QBPDFTextBlob.h>
#include "text/TextOperandParser.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A consumer of content with no page behind it: keeps its own graphics states, makes text
// blobs without fonts and writes down what it is told, in order.
class RecordingSink final : public qbpdf::ContentSink
{
public:
    RecordingSink(const std::shared_ptr<QBPDFDocument> &document, const QBPDFObjectPtr &resources)
        : m_document(document)
        , m_resources(resources)
    {
    }

    QStringList calls;
    quint64 bytesRead = 0;

    // A non-zero x makes the shift visible in the recorded positions; with 0,0 a parser that left
    // it out would give the same result.
    DisplaySpace displaySpace() override { return {QPointF(5, 0), std::nullopt}; }
    std::shared_ptr<qbpdf::IndirectObjectHolder> objectHolder() override { return qbpdf::objectHolder(m_document); }
    QBPDFObjectPtr inheritedResources() override { return m_resources; }
    quint32 pageNumber() const override { return 1; }
    void contentRead(quint64 length) override { bytesRead += length; }
    // Goes into the same list, so an unexpected decoding failure breaks the comparison.
    void contentUndecodable() override { calls << u"undecodable"_s; }
    void parseTreeBuilt(quint64) override {}

    // The reference points into m_states, so it must not be kept across a save, which may
    // reallocate the vector, or a restore, which drops the top state.
    QBPDFGraphicsState &graphicsState() override { return m_states.back(); }
    void saveGraphicsState() override
    {
        // The new top starts with the current values and later changes touch only it, so the pop
        // brings the earlier values back.
        m_states.push_back(m_states.back());
        calls << u"save"_s;
    }
    void restoreGraphicsState() override
    {
        // Each restore needs a save before it; popping the initial state would leave
        // graphicsState() with no element to return.
        m_states.pop_back();
        calls << u"restore"_s;
    }
    void fontSelected(const QString &name, const QBPDFObjectPtr &) override { calls << u"font "_s + name; }

    std::shared_ptr<QBPDFTextBlob> showText(const std::shared_ptr<QBPDFObjectStream> &stream, qbpdf::Range range,
                                            QByteArrayView data) override
    {
        const QBPDFGraphicsState &state = graphicsState();
        // No fonts: the blob has its place and codes but no text.
        const auto noFonts = [](const QString &) { return nullptr; };
        qbpdf::TextOperandParser::ShownText shown;
        // An operand that cannot be read gives no blob and leaves no entry in the list.
        if (!qbpdf::TextOperandParser::readOperand(state, noFonts, range, data, false, shown))
            return nullptr;
        // The range covers the operand with its delimiters, hence (Hi) in the expected list. The
        // first arg call fills %1 and %2, and each later one the lowest marker left: size, x, y.
        // This has to come before shown is moved into the blob.
        calls << u"text %1 in %2 %3 at %4,%5"_s.arg(QLatin1StringView(data.sliced(range.location, range.length)),
                                                     state.Tfont())
                     .arg(state.TfontSize())
                     .arg(shown.origin.x())
                     .arg(shown.origin.y());
        return qbpdf::TextOperandParser::textBlob(std::move(shown), state, nullptr, stream, range, data);
    }
    void imageDrawn(const std::shared_ptr<QBPDFImage> &image) override
    {
        calls << u"image %1 at %2,%3"_s.arg(image->name()).arg(image->x()).arg(image->y());
    }
    void pathPainted(const std::shared_ptr<QBPDFContentPath> &path) override
    {
        // The data is the path's source text, not transformed points, so the path after the cm and
        // the one in the form read the same.
        calls << u"path "_s + QLatin1StringView(path->data());
    }
    void beginForm(const QString &name, const std::shared_ptr<QBPDFObjectStream> &) override
    {
        calls << u"begin form "_s + name;
    }
    void endForm(const std::shared_ptr<QBPDFObjectStream> &) override { calls << u"end form"_s; }

private:
    std::shared_ptr<QBPDFDocument> m_document;
    QBPDFObjectPtr m_resources;
    // Starts with one state, because back() needs an element even before the first save.
    std::vector<QBPDFGraphicsState> m_states{1};
};

// The bytes of the text elements in the structure and those below it, in order.
QStringList shownTexts(const std::shared_ptr<QBPDFStreamStructure> &structure)
{
    QStringList texts;
    for (const auto &node : structure->elements()->nodes()) {
        const QBPDFStreamElement &element = node->element();
        // A text element is taken as it is; another kind is searched through its child structure,
        // if it has one, so nested texts keep their place in the order.
        if (element.kind() == QBPDFStreamElement::Kind::showText)
            texts << QString::fromLatin1(element.dataForStream());
        else if (const auto child = element.childStructure())
            texts << shownTexts(child);
    }
    return texts;
}

} // namespace

TEST(ContentSinkTest, TheParserTellsASinkWithoutAPageWhatTheContentDoes)
{
    // The cm puts the text and the image at 10,20. The font comes from GS1, so there is no Tf, and
    // the form is drawn after Q.
    const QByteArray content = "q 1 0 0 1 10 20 cm BT /GS1 gs (Hi) Tj ET 0 0 m 5 5 l S /Im1 Do Q /Fm1 Do";
    const QByteArray formContent = "0 0 m 5 5 l S";
    PdfBuilder pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    // The document needs a page to open; the parser never sees it.
    pdf.set(2, "<< /Type /Pages /Kids [8 0 R] /Count 1 >>");
    pdf.set(8, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>");
    pdf.set(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    // The page does not refer to these resources: they reach the parser through the sink, and the
    // names GS1, Im1 and Fm1 are defined here.
    pdf.set(4, "<< /XObject << /Im1 6 0 R /Fm1 7 0 R >> /ExtGState << /GS1 << /Font [3 0 R 12] >> >> >>");
    pdf.setStream(5, "", content);
    pdf.setStream(6, "/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray",
                  "x");
    pdf.setStream(7, "/Type /XObject /Subtype /Form /BBox [0 0 10 10]", formContent);
    const auto document = QBPDFDocument::initWithData(pdf.build());
    ASSERT_TRUE(document);
    const auto stream = std::dynamic_pointer_cast<QBPDFObjectStream>(document->objectWithNumber(5, 0, true));
    ASSERT_TRUE(stream);

    RecordingSink sink(document, document->objectWithNumber(4, 0, true));
    const auto structure = QBPDFStreamStructure::create();
    // The form has no q or Q of its own; the save and restore expected between its begin and end
    // come from the parser.
    qbpdf::ContentParser::parseContentStreams(sink, {stream}, structure, 0);

    // The display space's origin moves everything 5 to the left.
    EXPECT_EQ(sink.calls.join(u" | "_s).toStdString(),
              "save | font ExtGState GS1 | text (Hi) in ExtGState GS1 12 at 5,20 | path 0 0 m 5 5 l S | "
              "image Im1 at 5,20 | restore | begin form Fm1 | save | path 0 0 m 5 5 l S | restore | end form");
    // The content has 72 bytes and the form 13, so 85 are expected: the form's stream is counted
    // too, the image's single byte is not.
    EXPECT_EQ(sink.bytesRead, quint64(content.size() + formContent.size()));
    // The sink's blob stands for the text operator in the structure.
    EXPECT_FALSE(structure->isUnusable());
    EXPECT_EQ(shownTexts(structure), QStringList{u"(Hi) Tj"_s});
}
