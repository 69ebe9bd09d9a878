#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/objects/QBPDFObjectTypes.h>
#include <QBPDFKit/platform/PlatformFont.h>

#include <QByteArray>
#include <QString>
#include <QTransform>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QBPDFCMap;

// Font kind codes, from the /Subtype name.
inline constexpr quint8 QBPDFFontTypeUnknown = 0;
inline constexpr quint8 QBPDFFontTypeType0 = 1;
inline constexpr quint8 QBPDFFontTypeType1 = 2; // also MMType1
inline constexpr quint8 QBPDFFontTypeType3 = 3;
inline constexpr quint8 QBPDFFontTypeTrueType = 4;
inline constexpr quint8 QBPDFFontTypeCIDFont = 5;

// One PDF font dictionary, modelled for reading text out of page content: the Unicode text a
// string operand shows, the width of each character code and the font's ascent and descent.
// Built completely on one thread, then read from any; only the cached metrics and the
// attached display font change afterwards, under the font's own lock.
class QBPDFKIT_EXPORT QBPDFFont
{
public:
    // Reads the font dictionary (resolved). Throws FolvexParseFailure for a simple font with
    // neither widths nor a name, or a malformed /ToUnicode map.
    static std::shared_ptr<QBPDFFont> fontWithFontDictionary(const QBPDFObjectPtr &fontDictionary);
    explicit QBPDFFont(const QBPDFObjectPtr &fontDictionary);
    QBPDFFont(const QBPDFFont &) = delete;
    QBPDFFont &operator=(const QBPDFFont &) = delete;

    // The text the bytes of a string operand show, as UTF-16 code units.
    QString stringForData(QByteArrayView data) const;
    // Whether that text has a space in it; for a one-byte font, without building the text.
    bool showsSpace(QByteArrayView data) const;
    // Width of a code in text-space units for a font size of 1.
    double widthForGlyph(quint32 code) const;
    // How far a code moves the text down in vertical writing, for a font size of 1: from the
    // descendant's /W2, else /DW2 (one em without it).
    double verticalAdvance(quint32 code) const;
    // How far a code's glyph reaches left of its column's line in vertical writing, for a font
    // size of 1: the x of its position vector from /W2, else half its width.
    double verticalOriginX(quint32 code) const;
    // The length in bytes of the code that starts at `position`: 1 for a one-byte font, from the
    // code space for a font that names a published CMap, else 2.
    qsizetype codeLengthAt(QByteArrayView data, qsizetype position) const;
    // Whether codes are split by a published CMap's code space (one to four bytes each).
    bool readsCodeSpace() const { return m_codeMap != nullptr; }
    // The character map's UTF-16BE units for the code (the code itself when the map has none);
    // nullopt for a font without a map.
    std::optional<QByteArray> dataForGlyph(quint16 code) const;
    // Distances above and below the baseline for a font size of 1, computed once.
    double ascent() const;
    double descent() const;
    // The descriptor's /Flags; 0 without a descriptor.
    quint32 descriptorFlags() const;

    quint8 fontType() const { return m_fontType; }
    bool isTwoByte() const { return m_isTwoByte; }
    bool isVerticalMode() const { return m_isVerticalMode; }
    bool hasDifferences() const { return m_hasDifferences; }
    const std::shared_ptr<QBPDFObjectDictionary> &fontDictionary() const { return m_fontDictionary; }
    const QString &fontName() const { return m_fontName; }
    const QTransform &fontMatrix() const { return m_fontMatrix; }

    // The display font callers attach; guarded by the font's lock.
    std::optional<qbpdf::PlatformFont> CTFont() const;
    void setCTFont(const std::optional<qbpdf::PlatformFont> &font);

    // Equal when the font dictionaries are equal.
    bool isEqual(const QBPDFFont &other) const;
    // The font name and the /Subtype name.
    QString description() const;

    // Name services for annotations, form fields and the application.
    static QString normalizedFontName(const QString &name);
    static QString regularName(const QString &name);
    // The standard abbreviation of the font's PostScript name, else that name without blanks.
    static std::shared_ptr<QBPDFObjectName> abbreviatedNameForFont(const qbpdf::PlatformFont &font);
    // A new simple Type 1 font dictionary under the resource name for the base font.
    static std::shared_ptr<QBPDFObjectDictionary> fontWithName(const QString &name, const QString &base);
    // The encoding dictionary shared by the created fonts: StandardEncoding made PDFDocEncoding.
    static std::shared_ptr<QBPDFObjectDictionary> encodingObject();

private:
    // Codes of one byte each: a simple font with an encoding.
    bool readsOneByteCodes() const { return !m_isTwoByte && m_encodingTable; }
    void appendTextForCode(QString &text, quint32 code, bool oneByte) const;
    std::optional<QByteArray> unitsForCode(quint32 code) const;
    QString oneByteString(QByteArrayView data) const;
    void buildOneByteText();
    using EncodingTable = std::array<char16_t, 256>;

    void readEncoding();
    void applyDifferences(const QBPDFObjectPtr &differences);
    void setUpSimpleWidths();
    void setUpCharacterMap();
    std::shared_ptr<QBPDFObjectDictionary> firstDescendantFont() const;
    std::shared_ptr<QBPDFObjectDictionary> metricsDescriptor() const;
    double simpleWidth(quint32 code) const;
    double type0Width(quint32 code) const;
    quint32 cidForCode(quint32 code) const;
    double measuredWidth(char32_t character) const;
    // The installed font that measures glyphs the PDF gives no width for, found on first use:
    // looking it up costs more than reading the rest of the font, and most fonts never need it.
    const std::optional<qbpdf::PlatformFont> &fontForWidths() const;
    double widthEntry(quint64 index) const;
    void readW(const std::shared_ptr<QBPDFObjectDictionary> &descendant);
    void readW2(const std::shared_ptr<QBPDFObjectDictionary> &descendant);
    double metric(const char *key, int boxIndex, const std::function<double()> &fallback) const;

    std::shared_ptr<QBPDFObjectDictionary> m_fontDescriptor;
    QTransform m_fontMatrix;
    QString m_measuringName;
    mutable std::once_flag m_fontForWidthsFound;
    mutable std::optional<qbpdf::PlatformFont> m_fontForWidths;
    quint8 m_fontType = QBPDFFontTypeUnknown;
    quint32 m_firstChar = 0;
    quint32 m_lastChar = 0;
    // Worked out on first use under the lock, then read without it: every text operator asks.
    struct LazyMetric
    {
        std::atomic<bool> known{false};
        double value = 0;
    };
    template <typename Compute>
    double lazyMetric(LazyMetric &metric, Compute compute) const;
    mutable LazyMetric m_ascent;
    mutable LazyMetric m_descent;
    // Widths taken from the PDF or a standard table; entries past the end are 0. A table
    // that exists may be empty (m_hasWidthTable).
    bool m_hasWidthTable = false;
    std::vector<double> m_widths;
    quint64 m_nWidths = 0;
    const EncodingTable *m_encodingTable = nullptr; // a shared table, m_privateEncoding or none
    std::unique_ptr<EncodingTable> m_privateEncoding;
    // Type 3 widths are in glyph space and go through the font matrix.
    bool m_widthsInGlyphSpace = false;
    std::shared_ptr<QBPDFObjectArray> m_w;
    // /W read once: codes first..last take width (first entry that covers a code wins).
    struct WidthRun
    {
        qint64 first;
        qint64 last;
        double width;
        // A /W2 run's position vector x, in ems.
        double originX;
    };
    // The runs of a /W array (`stride` 1) or a /W2 array (`stride` 3), in thousandths.
    static std::vector<WidthRun> widthRuns(const QBPDFArrayList &list, qsizetype stride);
    // The first run that holds `cid`, else none.
    static const WidthRun *runHolding(const std::vector<WidthRun> &runs, quint32 cid);
    std::vector<WidthRun> m_wRuns;
    double m_dw = 0;
    // /W2 and /DW2 the same way, each run keeping its vertical displacement (negative: down) and
    // its position vector's x.
    std::vector<WidthRun> m_w2Runs;
    double m_dw2 = 0;
    // The engine's own character map type, held by pointer: only the library's functions reach it.
    std::shared_ptr<QBPDFCMap> m_cmap;
    // A published CMap the font names (GBK-EUC-H, …): it splits the codes and gives their CIDs,
    // and their text where no /ToUnicode does. The same map as m_cmap without a /ToUnicode.
    std::shared_ptr<QBPDFCMap> m_codeMap;
    // The text of each one-byte code, fixed once the font is made; none for two-byte fonts.
    // Codes whose text is one UTF-16 unit also have it in `units`, so the common text is
    // written straight into place; the others hold `notOneUnit`.
    struct OneByteText
    {
        static constexpr char16_t notOneUnit = 0xFFFF;
        std::array<QString, 256> texts;
        std::array<char16_t, 256> units;
    };
    std::unique_ptr<const OneByteText> m_oneByteText;
    std::optional<qbpdf::PlatformFont> m_CTFont;
    bool m_isTwoByte = false;
    bool m_isVerticalMode = false;
    bool m_hasDifferences = false;
    std::shared_ptr<QBPDFObjectDictionary> m_fontDictionary;
    QString m_fontName;
    mutable std::mutex m_lock;
};
