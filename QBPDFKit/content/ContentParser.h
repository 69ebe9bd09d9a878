#pragma once

#include "content/ContentTokenizer.h"
#include "objects/IndirectObjectHolder.h"
#include "content/PathRecording.h"
#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QList>
#include <QTransform>
#include <array>
#include <memory>
#include <optional>
#include <set>

class QBPDFContentPath;
class QBPDFImage;
class QBPDFObjectName;
class QBPDFObjectReal;
class QBPDFObjectStream;
class QBPDFStreamStructure;

namespace qbpdf {
class ContentSink;
}

namespace qbpdf {
// Reads a page's content streams, or a form XObject they draw, operator by operator into a
// content structure: the operators it models become elements, everything else (unknown
// operators, comments, path construction, inline images) stays byte for byte in data runs.
// On the way it keeps the sink's graphics state, places paths, images and forms in display
// space (origin at the visible box's lower-left corner, page rotation applied), and tells the
// sink what the content shows and draws.
//
// One parser per stream list; it works on its sink's graphics state and runs on the caller's
// thread. Forms are parsed by nested parsers that share the set of forms being parsed, so a
// form that draws itself is skipped and nesting stays bounded.
class ContentParser
{
public:
    // Fills `structure` from the decoded content of `streams` (the page's gathered streams).
    // Retry count 1 delimits inline images by the last "EI" instead of the first. Throws what
    // the object reader throws for a malformed operand.
    static void parseContentStreams(qbpdf::ContentSink &sink, const QList<std::shared_ptr<QBPDFObjectStream>> &streams,
                                    const std::shared_ptr<QBPDFStreamStructure> &structure, quint32 retryCount);

    // Forms nest at most this deep; deeper ones stay unparsed in the data.
    static constexpr int maximumFormDepth = 32;
    // Forms drawn in one page's parse: forms that draw each other several times would otherwise
    // be read a number of times that doubles at each level.
    static constexpr qsizetype maximumFormsDrawn = 1 << 16;

private:
    // An operator's bytes (at most three) packed into one number, so that telling operators
    // apart costs an integer compare per candidate. Always inlined, so that a literal's key
    // folds to a constant instead of being packed again on every compare.
    class Op
    {
    public:
        explicit Op(QByteArrayView bytes) : m_key(packed(bytes.data(), bytes.size())), m_size(bytes.size()) {}
        template<std::size_t N>
        Q_ALWAYS_INLINE bool operator==(const char (&text)[N]) const
        {
            return m_key == packed(text, qsizetype(N - 1));
        }
        char operator[](qsizetype i) const { return char(m_key >> (8 * (m_size - 1 - i))); }
        qsizetype size() const { return m_size; }

    private:
        Q_ALWAYS_INLINE static constexpr quint32 packed(const char *text, qsizetype size)
        {
            quint32 key = quint32(size) << 24;
            for (qsizetype i = 0; i < size && i < 3; ++i)
                key |= quint32(quint8(text[i])) << (8 * (size - 1 - i));
            return key;
        }
        quint32 m_key;
        qsizetype m_size;
    };
    struct Operand
    {
        qsizetype start = 0;
        qsizetype length = 0;
        qsizetype end() const { return start + length; }
    };
    struct StreamRange
    {
        qsizetype location = 0;
        qsizetype length = 0;
    };
    // What nested parses of one page parse share.
    struct FormStack
    {
        std::set<const QBPDFObjectStream *> forms;
        int depth = 0;
        qsizetype drawn = 0;
    };
    // A form on the stack for the time of its parse.
    struct FormEntry
    {
        FormEntry(FormStack &stack, const QBPDFObjectStream *form) : stack(stack), form(form)
        {
            stack.forms.insert(form);
            ++stack.depth;
            ++stack.drawn;
        }
        ~FormEntry()
        {
            stack.forms.erase(form);
            --stack.depth;
        }
        FormStack &stack;
        const QBPDFObjectStream *form;
    };

    ContentParser(qbpdf::ContentSink &sink, const std::shared_ptr<QBPDFStreamStructure> &structure,
                       quint32 retryCount, FormStack &formStack);
    void parse(const QList<std::shared_ptr<QBPDFObjectStream>> &streams, bool isPage);
    void setUpDisplaySpace();
    void joinStreams(const QList<std::shared_ptr<QBPDFObjectStream>> &streams);
    void applyFormMatrix();
    void run();

    // Operands and operators.
    void addOperand(const ContentTokenizer::Token &token);
    void handleOperator(const ContentTokenizer::Token &token);
    // Whether the operator is one of the models; false leaves its bytes in the data.
    bool handleModelledOperator(Op op, const ContentTokenizer::Token &token);
    bool handleTextStateOperator(char second, const ContentTokenizer::Token &token);
    bool handleColorOperator(Op op, const ContentTokenizer::Token &token);
    bool handleMarkedContentOperator(Op op, const ContentTokenizer::Token &token);
    bool handlePathOperator(Op op, const ContentTokenizer::Token &token);
    bool handleTextShowingOperator(Op op, const ContentTokenizer::Token &token);
    bool handleSaveOrRestore(const ContentTokenizer::Token &token);
    bool handleDo(const ContentTokenizer::Token &token);
    bool handleForm(const QString &name, const std::shared_ptr<QBPDFObjectStream> &form,
                    const ContentTokenizer::Token &token);
    bool handleImage(const QString &name, const std::shared_ptr<QBPDFObjectStream> &image,
                     const ContentTokenizer::Token &token);
    void handleInlineImage(qsizetype start, const ContentTokenizer::InlineImage &inlineImage);
    // Places the image on the unit square under the CTM, with a copy of the graphics state.
    void place(QBPDFImage &image) const;
    bool handleColorSpace(bool stroking, const ContentTokenizer::Token &token);
    bool handleExtGState(const ContentTokenizer::Token &token);
    // An ExtGState's /Font [font size] sets the text font and size as Tf does.
    void setFontFromExtGState(const QString &stateName, const std::shared_ptr<QBPDFObject> &extGState);

    // The i-th of the last n operands; only valid when at least n were recorded.
    Operand operand(int i, int n) const { return m_operands[size_t(m_operandCount - n + i)]; }
    bool hasOperands(int n) const { return m_operandCount >= n; }
    QByteArrayView bytesOf(Operand operand) const;
    double numberOf(Operand operand) const;
    std::shared_ptr<QBPDFObjectReal> realOf(Operand operand) const;
    std::shared_ptr<QBPDFObjectName> nameOf(Operand operand) const;
    // The operand's name when it is a non-empty name; otherwise logs that an invalid name of
    // `kind` ("font", "colorspace", ...) was met and answers none.
    std::shared_ptr<QBPDFObjectName> resourceNameOf(Operand operand, const char *kind) const;
    QBPDFObjectPtr objectOf(Operand operand) const;
    QTransform matrixOf(int n) const;

    // The data run protocol: flush the bytes before an element, then mark its end.
    void endDataAt(qsizetype position);
    void markDataAfter(qsizetype position);
    template<typename Add>
    void addElement(qsizetype dataStart, qsizetype dataEnd, Add add);

    // Streams and resources.
    qsizetype streamIndexAtPosition(qsizetype position) const;
    // The resources in force at `position`: the holding form's own, else the page's (inherited).
    QBPDFObjectPtr resourcesAtPosition(qsizetype position) const;
    QBPDFObjectPtr resourceEntry(qsizetype position, const QString &category, const QString &name) const;

    // Paths.
    QPointF mapped(Operand x, Operand y) const;
    void endPath();
    void startPathIfNone(qsizetype start);
    bool paintPath(const ContentTokenizer::Token &token, bool clip);

    qbpdf::ContentSink &m_sink;
    std::shared_ptr<qbpdf::IndirectObjectHolder> m_document;
    std::shared_ptr<QBPDFStreamStructure> m_structure;
    quint32 m_retryCount;
    FormStack &m_formStack;

    QList<std::shared_ptr<QBPDFObjectStream>> m_streams;
    std::vector<StreamRange> m_ranges;
    QBPDFSharedBytes m_content;
    QByteArrayView m_bytes;
    qsizetype m_dataMark = 0;
    std::array<Operand, 6> m_operands{};
    int m_operandCount = 0;
    // Open marked-content sequences, so that a stray EMC stays in the data.
    qsizetype m_openMarkedSequences = 0;
    // The path under construction, when there is one; its memory is kept from path to path.
    PathRecording m_path;
    bool m_hasPath = false;
    qsizetype m_pathStart = 0;
    bool m_warned = false;
};
} // namespace qbpdf
