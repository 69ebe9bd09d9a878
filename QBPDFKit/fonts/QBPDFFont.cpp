#include <QBPDFKit/fonts/QBPDFFont.h>
#include "support/ByteArrayOperations.h"

#include "fonts/QBPDFCMap.h"
#include "fonts/GlyphList.h"
#include "fonts/StandardFonts.h"
#include "fonts/Type1Encoding.h"
#include "platform/GuiApplication.h"
#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/support/QBPDFException.h>
#include "support/Log.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <limits>
#include <string_view>


namespace {

// A descendant font without /DW2: each glyph moves the text one em down.
constexpr double defaultVerticalDisplacement = -1.0;

// Widths that the platform measures are taken at this size and scaled to a size of 1.
constexpr double measuringSize = 10;
// A Type 0 font without /DW: ISO 32000's default width of 1000 glyph units.
constexpr double defaultType0Width = 1.0;

bool hasType(const QBPDFObjectPtr &object, QBPDFObjectType type)
{
    return object && object->objectType() == type;
}

QBPDFObjectPtr resolved(const QBPDFObjectPtr &object)
{
    return object ? object->resolvedObject() : nullptr;
}

QBPDFObjectPtr entry(const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const char *key)
{
    return dictionary ? resolved(dictionary->object(QString::fromLatin1(key))) : nullptr;
}

std::shared_ptr<QBPDFObjectDictionary> dictionaryEntry(const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const char *key)
{
    const QBPDFObjectPtr value = entry(dictionary, key);
    return hasType(value, QBPDFObjectTypeDictionary) ? value->resolvedDictionary() : nullptr;
}

QString nameText(const QBPDFObjectPtr &object)
{
    return hasType(object, QBPDFObjectTypeName) ? object->resolvedName()->decodedStringValue() : QString();
}

QString text(const QBPDFObjectPtr &object)
{
    return object ? object->stringValue() : QString();
}

// A number of any kind; another kind logs and counts as 0.
double number(const QBPDFObjectPtr &object)
{
    return object ? object->realValue() : 0;
}

qint64 integer(const QBPDFObjectPtr &object)
{
    return object ? object->longLongValue() : 0;
}

// The x of a /W2 entry's position vector (the number after the displacement at `index`), in
// ems; 0 for a /W entry (`stride` 1), which has none.
double originX(const QBPDFArrayList &values, qsizetype index, qsizetype stride)
{
    return stride > 1 && index + 1 < values.size() ? number(resolved(values[index + 1])) / 1000 : 0;
}

bool isNumber(const QBPDFObjectPtr &object)
{
    return hasType(object, QBPDFObjectTypeInteger) || hasType(object, QBPDFObjectTypeReal);
}

quint8 fontTypeForSubtype(const QString &subtype)
{
    quint8 type = QBPDFFontTypeUnknown;
    if (subtype == u"Type0")
        type = QBPDFFontTypeType0;
    if (subtype.endsWith(u"Type1"))
        type = QBPDFFontTypeType1;
    if (subtype == u"Type3")
        type = QBPDFFontTypeType3;
    if (subtype == u"TrueType")
        type = QBPDFFontTypeTrueType;
    if (subtype.startsWith(u"CIDFontType"))
        type = QBPDFFontTypeCIDFont;
    return type;
}

bool isSimpleFont(quint8 type)
{
    return type == QBPDFFontTypeType1 || type == QBPDFFontTypeType3 || type == QBPDFFontTypeTrueType;
}

// The six numbers of /FontMatrix, or the identity when it is not an array of six numbers.
QTransform fontMatrixFrom(const QBPDFObjectPtr &matrix)
{
    if (!hasType(matrix, QBPDFObjectTypeArray))
        return {};
    QList<double> values;
    for (const QBPDFObjectPtr &element : matrix->arrayValue()) {
        const QBPDFObjectPtr value = resolved(element);
        if (!isNumber(value))
            return {};
        values.append(value->realValue());
    }
    if (values.size() != 6)
        return {};
    return QTransform(values[0], values[1], values[2], values[3], values[4], values[5]);
}

void appendUnit(QString &text, char16_t unit)
{
    text.append(QChar(unit));
}

// The character of a glyph name (through the encoding table); the glyph of a Latin ligature
// stands for its letters, so that text is found and copied as it is spelt ("fi" in "office").
// A character map that names a ligature character keeps it: it says what the code stands for.
void appendGlyphNameUnit(QString &text, char16_t unit)
{
    static constexpr std::array<std::u16string_view, 7> ligatureLetters{u"ff", u"fi", u"fl", u"ffi", u"ffl", u"st", u"st"};
    if (unit >= 0xFB00 && unit < 0xFB00 + ligatureLetters.size())
        text.append(QStringView(ligatureLetters[unit - 0xFB00]));
    else
        appendUnit(text, unit);
}

// The Unicode value of a glyph name. Each name is looked up once per font: generated fonts
// repeat one unknown name for hundreds of codes, and it is logged once.
char16_t glyphNameValue(QHash<QString, char16_t> &valuesByName, const QString &name)
{
    auto known = valuesByName.constFind(name);
    if (known == valuesByName.constEnd())
        known = valuesByName.insert(name, qbpdf::GlyphList::unicodeForGlyphName(name));
    return *known;
}

// The clear text of the embedded Type 1 program, or nothing.
QByteArray type1Program(const std::shared_ptr<QBPDFObjectDictionary> &descriptor)
{
    const QBPDFObjectPtr file = entry(descriptor, "FontFile");
    if (!hasType(file, QBPDFObjectTypeStream))
        return {};
    const auto stream = std::static_pointer_cast<QBPDFObjectStream>(file);
    QByteArray program = stream->decodedData()->data();
    // The program is read once, for its encoding: its bytes are not kept with the document.
    stream->releaseDecodedData();
    return program;
}

// `base` with the codes of the embedded Type 1 program's own encoding, or none when the
// program has no encoding of its own.
std::unique_ptr<std::array<char16_t, 256>> builtInEncoding(const std::shared_ptr<QBPDFObjectDictionary> &descriptor,
                                                          const std::array<char16_t, 256> &base)
{
    const QList<qbpdf::Type1Encoding::Entry> entries = qbpdf::Type1Encoding::builtInEntries(type1Program(descriptor));
    if (entries.isEmpty())
        return nullptr;
    auto table = std::make_unique<std::array<char16_t, 256>>(base);
    QHash<QString, char16_t> valuesByName;
    for (const qbpdf::Type1Encoding::Entry &entry : entries)
        (*table)[size_t(entry.code)] = glyphNameValue(valuesByName, entry.glyphName);
    return table;
}

// Symbol and ZapfDingbats place their own glyphs on the codes: where the font names no other
// encoding, their text is read through those encodings (a ZapfDingbats "4" is a check mark).
const std::array<char16_t, 256> *ownEncodingOfStandardFont(const QString &baseFont)
{
    const QString name = qbpdf::StandardFonts::normalizedFontName(baseFont.mid(baseFont.indexOf(u'+') + 1));
    if (name == u"Symbol")
        return &QBPDFFontSymbolToUnicode;
    if (name == u"Zapf Dingbats" || name == u"ZapfDingbats")
        return &QBPDFFontZapfDingbatsToUnicode;
    return nullptr;
}

// Whether the font is a dingbats font: ZapfDingbats, or a symbolic font that says it is one.
bool namesDingbats(const std::shared_ptr<QBPDFObjectDictionary> &font,
                   const std::shared_ptr<QBPDFObjectDictionary> &descriptor)
{
    constexpr qint64 symbolic = 1 << 2;
    for (const QString &name : {nameText(entry(font, "BaseFont")), nameText(entry(descriptor, "FontName"))}) {
        const QString plain = qbpdf::StandardFonts::normalizedFontName(name.mid(name.indexOf(u'+') + 1));
        if (plain == u"ZapfDingbats" || plain == u"Zapf Dingbats")
            return true;
        if ((integer(entry(descriptor, "Flags")) & symbolic) && name.contains(u"Dingbat", Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

std::shared_ptr<QBPDFFont> QBPDFFont::fontWithFontDictionary(const QBPDFObjectPtr &fontDictionary)
{
    return std::make_shared<QBPDFFont>(fontDictionary);
}

QBPDFFont::QBPDFFont(const QBPDFObjectPtr &fontDictionary)
    : m_encodingTable(&QBPDFFontStdToUnicode)
{
    m_fontDictionary = fontDictionary ? fontDictionary->resolvedDictionary() : nullptr;
    if (!m_fontDictionary)
        m_fontDictionary = QBPDFMakeDictionary({});
    m_fontDescriptor = dictionaryEntry(m_fontDictionary, "FontDescriptor");
    m_fontType = fontTypeForSubtype(nameText(entry(m_fontDictionary, "Subtype")));
    if (m_fontType == QBPDFFontTypeType3)
        m_fontMatrix = fontMatrixFrom(entry(m_fontDictionary, "FontMatrix"));
    readEncoding();

    // A descriptor without its required /FontName still leaves the font its /BaseFont.
    m_fontName = nameText(entry(m_fontDescriptor, "FontName"));
    if (m_fontName.isEmpty())
        m_fontName = nameText(entry(m_fontDictionary, "BaseFont"));

    if (isSimpleFont(m_fontType))
        setUpSimpleWidths();
    else if (m_fontType == QBPDFFontTypeType0)
        readW(firstDescendantFont());
    setUpCharacterMap();
    if (m_isVerticalMode)
        readW2(firstDescendantFont());
    buildOneByteText();
}

void QBPDFFont::readEncoding()
{
    const QBPDFObjectPtr encoding = entry(m_fontDictionary, "Encoding");
    QBPDFObjectPtr base = encoding;
    QBPDFObjectPtr differences;
    if (!encoding || hasType(encoding, QBPDFObjectTypeDictionary)) {
        const auto encodingDictionary = encoding ? encoding->resolvedDictionary() : nullptr;
        if (const QBPDFObjectPtr baseEncoding = entry(encodingDictionary, "BaseEncoding"))
            base = baseEncoding;
        differences = entry(encodingDictionary, "Differences");
    }

    const QString baseName = nameText(base);
    if (!encoding && m_fontType == QBPDFFontTypeTrueType) {
        // A TrueType font without an encoding shows its codes as Windows text does: its
        // glyphs are found through the program's Windows character map.
        m_encodingTable = &QBPDFFontWinToUnicode;
    } else if (baseName == u"MacRomanEncoding") {
        m_encodingTable = &QBPDFFontMacToUnicode;
    } else if (baseName == u"WinAnsiEncoding") {
        m_encodingTable = &QBPDFFontWinToUnicode;
    } else if (baseName == u"MacExpertEncoding") {
        qbpdf::logLine(QStringLiteral("TBI: MacExpertEncoding"));
        m_encodingTable = &QBPDFFontMacToUnicode;
    } else if ((baseName.startsWith(u"Identity") && m_fontType != QBPDFFontTypeType1) || m_fontType == QBPDFFontTypeType0) {
        // A Type 0 font's codes come from its CMap (predefined or embedded), never from a
        // one-byte table: reading them a byte at a time splits every two-byte code in half.
        m_encodingTable = nullptr;
        m_isTwoByte = true;
        m_isVerticalMode = baseName.endsWith(u"-V");
    }

    if (baseName.isEmpty() && m_fontType == QBPDFFontTypeType1) {
        if (const EncodingTable *own = ownEncodingOfStandardFont(nameText(entry(m_fontDictionary, "BaseFont"))))
            m_encodingTable = own;
    }
    if (!encoding && m_fontType == QBPDFFontTypeType1) {
        if (auto builtIn = builtInEncoding(m_fontDescriptor, *m_encodingTable)) {
            m_privateEncoding = std::move(builtIn);
            m_encodingTable = m_privateEncoding.get();
        }
    }
    if (differences) {
        m_hasDifferences = true;
        if (m_encodingTable) {
            m_privateEncoding = std::make_unique<EncodingTable>(*m_encodingTable);
            m_encodingTable = m_privateEncoding.get();
            applyDifferences(differences);
        }
    }
}

void QBPDFFont::applyDifferences(const QBPDFObjectPtr &differences)
{
    // Dingbat names (a1, a192 …) mean dingbats only in a dingbats font; elsewhere (Type 3 fonts
    // whose glyphs were named that way) the code keeps its meaning in the base encoding, which
    // for a Type 3 font naming none is the codes' Latin meaning.
    const bool dingbatsFont = namesDingbats(m_fontDictionary, m_fontDescriptor);
    const QString baseName = nameText(entry(dictionaryEntry(m_fontDictionary, "Encoding"), "BaseEncoding"));
    const EncodingTable base =
        m_fontType == QBPDFFontTypeType3 && baseName.isEmpty() ? QBPDFFontWinToUnicode : *m_privateEncoding;
    qint64 code = 0;
    QHash<QString, char16_t> valuesByName;
    for (const QBPDFObjectPtr &element : differences->arrayValue()) {
        const QBPDFObjectPtr value = resolved(element);
        if (hasType(value, QBPDFObjectTypeInteger)) {
            code = value->longLongValue();
        } else if (hasType(value, QBPDFObjectTypeName)) {
            const QString name = nameText(value);
            if (code >= 0 && code <= 255)
                (*m_privateEncoding)[size_t(code)] = !dingbatsFont && qbpdf::GlyphList::isDingbatName(name)
                    ? base[size_t(code)]
                    : glyphNameValue(valuesByName, name);
            if (code <= 255) // past 255 every further name is skipped anyway
                ++code;
        }
    }
}

void QBPDFFont::setUpSimpleWidths()
{
    const QBPDFObjectPtr firstChar = entry(m_fontDictionary, "FirstChar");
    if (firstChar) {
        m_hasWidthTable = true;
        m_firstChar = quint32(integer(firstChar));
        m_lastChar = quint32(integer(entry(m_fontDictionary, "LastChar")));
        const quint64 count = m_lastChar >= m_firstChar ? quint64(m_lastChar) - m_firstChar + 1 : 0;
        // Only the widths given are kept: the rest of FirstChar..LastChar reads as 0.
        const QBPDFObjectPtr widths = entry(m_fontDictionary, "Widths");
        if (widths) {
            const QBPDFArrayList list = widths->arrayValue();
            m_nWidths = std::min<quint64>(count, quint64(list.size()));
            m_widthsInGlyphSpace = m_fontType == QBPDFFontTypeType3;
            const double divisor = m_widthsInGlyphSpace ? 1 : 1000;
            m_widths.reserve(m_nWidths);
            for (quint64 i = 0; i < m_nWidths; ++i)
                m_widths.push_back(number(resolved(list[qsizetype(i)])) / divisor);
        } else {
            m_nWidths = count;
        }
    }

    m_measuringName = qbpdf::StandardFonts::aliasedName(m_fontName).value_or(m_fontName);
    if (!m_hasWidthTable && m_measuringName.isEmpty()) {
        qbpdf::logLine(QStringLiteral("%1\n%2").arg(m_fontDictionary->description(),
                                              m_fontDescriptor ? m_fontDescriptor->description() : QStringLiteral("(null)")));
        qbpdf::logLine(QStringLiteral("(null), (null)"));
        throw qbpdf::FolvexParseFailure(QStringLiteral("Encountered a font with no width data and no name."));
    }
    if (m_hasWidthTable)
        return;

    if (m_hasDifferences) {
        if (m_encodingTable && fontForWidths()) {
            for (char16_t unicode : *m_encodingTable)
                m_widths.push_back(measuredWidth(unicode));
            m_nWidths = m_widths.size();
            m_hasWidthTable = true;
        }
    } else if (const qbpdf::StandardWidthTable *standard = qbpdf::StandardFonts::widthTable(m_fontName)) {
        for (int32_t width : *standard)
            m_widths.push_back(double(float(width) / 1000.0f));
        m_nWidths = m_widths.size();
        m_hasWidthTable = true;
    }
}

void QBPDFFont::readW(const std::shared_ptr<QBPDFObjectDictionary> &descendant)
{
    const QBPDFObjectPtr dw = entry(descendant, "DW");
    m_dw = dw ? number(dw) / 1000 : defaultType0Width;
    const QBPDFObjectPtr w = entry(descendant, "W");
    if (!hasType(w, QBPDFObjectTypeArray))
        return;
    m_w = std::static_pointer_cast<QBPDFObjectArray>(w);
    m_wRuns = widthRuns(m_w->arrayValue(), 1);
}

void QBPDFFont::readW2(const std::shared_ptr<QBPDFObjectDictionary> &descendant)
{
    const QBPDFObjectPtr dw2 = entry(descendant, "DW2");
    const QBPDFArrayList defaults = hasType(dw2, QBPDFObjectTypeArray) ? dw2->arrayValue() : QBPDFArrayList();
    m_dw2 = defaults.size() == 2 ? number(resolved(defaults[1])) / 1000 : defaultVerticalDisplacement;
    const QBPDFObjectPtr w2 = entry(descendant, "W2");
    if (hasType(w2, QBPDFObjectTypeArray))
        m_w2Runs = widthRuns(w2->arrayValue(), 3);
}

// A /W2 entry holds a displacement and the two numbers of the position vector: the displacement
// and the vector's x (how far the glyph reaches left of the column's line) are kept.
std::vector<QBPDFFont::WidthRun> QBPDFFont::widthRuns(const QBPDFArrayList &list, qsizetype stride)
{
    std::vector<WidthRun> runs;
    for (qsizetype i = 0; i + 1 < list.size();) {
        const qint64 first = integer(resolved(list[i]));
        const QBPDFObjectPtr second = resolved(list[i + 1]);
        if (hasType(second, QBPDFObjectTypeArray)) {
            qint64 code = first;
            const QBPDFArrayList values = second->arrayValue();
            for (qsizetype k = 0; k + stride <= values.size() && code != std::numeric_limits<qint64>::max(); k += stride, ++code)
                runs.push_back({code, code, number(resolved(values[k])) / 1000, originX(values, k, stride)});
            i += 2;
        } else if (hasType(second, QBPDFObjectTypeInteger)) {
            if (i + 1 + stride >= list.size())
                break;
            runs.push_back({first, second->longLongValue(), number(resolved(list[i + 2])) / 1000, originX(list, i + 2, stride)});
            i += 2 + stride;
        } else {
            i += 2;
        }
    }
    return runs;
}

const QBPDFFont::WidthRun *QBPDFFont::runHolding(const std::vector<QBPDFFont::WidthRun> &runs, quint32 cid)
{
    const auto run = std::find_if(runs.cbegin(), runs.cend(), [cid](const WidthRun &candidate) {
        return cid >= candidate.first && cid <= candidate.last;
    });
    return run == runs.cend() ? nullptr : &*run;
}

void QBPDFFont::setUpCharacterMap()
{
    const std::shared_ptr<QBPDFObjectDictionary> descendant = firstDescendantFont();
    const std::shared_ptr<QBPDFObjectDictionary> systemInfo = dictionaryEntry(descendant, "CIDSystemInfo");
    const QString registry = text(entry(systemInfo, "Registry"));
    const QString ordering = text(entry(systemInfo, "Ordering"));
    // A CJK font that names a published CMap (GBK-EUC-H, 90ms-RKSJ-V, …): its codes lead to
    // CIDs of the collection, and those to Unicode. Without the CMap the codes read as below.
    // A /ToUnicode map still gives the text, but the codes it maps are the CMap's.
    const QString encodingName = nameText(entry(m_fontDictionary, "Encoding"));
    if (m_fontType == QBPDFFontTypeType0 && !encodingName.isEmpty() && !encodingName.startsWith(u"Identity")) {
        m_codeMap = QBPDFCMap::cmapWithPredefinedCMap(encodingName, systemInfo ? registry + u'-' + ordering : QString());
        if (m_codeMap)
            m_isVerticalMode = m_codeMap->isVertical();
    }
    const QBPDFObjectPtr toUnicode = entry(m_fontDictionary, "ToUnicode");
    if (hasType(toUnicode, QBPDFObjectTypeStream)) {
        m_cmap = QBPDFCMap::cmapWithStream(std::static_pointer_cast<QBPDFObjectStream>(toUnicode));
        // Simple fonts show one byte per code whatever their map's codes look like.
        if (!isSimpleFont(m_fontType) && !m_codeMap)
            m_isTwoByte = m_cmap->isTwoByte();
        return;
    }
    if (m_codeMap) {
        m_cmap = m_codeMap;
        return;
    }
    if (!systemInfo)
        return;
    m_cmap = QBPDFCMap::cmapWithRegistry(registry, ordering);
    if (integer(entry(descendant, "WMode")) == 1)
        m_isVerticalMode = true;
}

std::shared_ptr<QBPDFObjectDictionary> QBPDFFont::firstDescendantFont() const
{
    const QBPDFObjectPtr descendants = entry(m_fontDictionary, "DescendantFonts");
    if (!hasType(descendants, QBPDFObjectTypeArray))
        return nullptr;
    const QBPDFArrayList list = descendants->arrayValue();
    if (list.isEmpty())
        return nullptr;
    const QBPDFObjectPtr first = resolved(list.first());
    return hasType(first, QBPDFObjectTypeDictionary) ? first->resolvedDictionary() : nullptr;
}

std::shared_ptr<QBPDFObjectDictionary> QBPDFFont::metricsDescriptor() const
{
    if (m_fontType == QBPDFFontTypeType0)
        return dictionaryEntry(firstDescendantFont(), "FontDescriptor");
    return m_fontDescriptor;
}

QString QBPDFFont::stringForData(QByteArrayView data) const
{
    if (m_oneByteText)
        return oneByteString(data);
    QString text;
    const bool oneByte = readsOneByteCodes();
    text.reserve(oneByte ? data.size() : data.size() / 2);
    for (qsizetype i = 0; i < data.size();) {
        const qsizetype codeLength = codeLengthAt(data, i);
        if (i + codeLength > data.size())
            break;
        appendTextForCode(text, qbpdf::codeNumber(data.sliced(i, codeLength)), oneByte);
        i += codeLength;
    }
    return text;
}

qsizetype QBPDFFont::codeLengthAt(QByteArrayView data, qsizetype position) const
{
    if (readsOneByteCodes())
        return 1;
    return m_codeMap ? m_codeMap->codeLengthAt(data, position) : 2;
}

bool QBPDFFont::showsSpace(QByteArrayView data) const
{
    if (!m_oneByteText)
        return stringForData(data).contains(u' ');
    return std::any_of(data.begin(), data.end(), [this](char byte) {
        const char16_t unit = m_oneByteText->units[quint8(byte)];
        return unit == u' ' || (unit == OneByteText::notOneUnit && m_oneByteText->texts[quint8(byte)].contains(u' '));
    });
}

QString QBPDFFont::oneByteString(QByteArrayView data) const
{
    QString text(data.size(), Qt::Uninitialized);
    auto *out = reinterpret_cast<char16_t *>(text.data());
    qsizetype i = 0;
    for (; i < data.size(); ++i) {
        const char16_t unit = m_oneByteText->units[quint8(data[i])];
        if (unit == OneByteText::notOneUnit)
            break;
        out[i] = unit;
    }
    if (i == data.size())
        return text;
    text.truncate(i);
    for (; i < data.size(); ++i)
        text += m_oneByteText->texts[quint8(data[i])];
    return text;
}

void QBPDFFont::appendTextForCode(QString &text, quint32 code, bool oneByte) const
{
    if (!m_cmap) {
        appendGlyphNameUnit(text, oneByte ? (*m_encodingTable)[code] : u'\0');
    } else if (const std::optional<QByteArray> units = unitsForCode(code)) {
        for (qsizetype k = 0; k + 1 < units->size(); k += 2)
            appendUnit(text, char16_t(quint8(units->at(k)) << 8 | quint8(units->at(k + 1))));
    } else if (m_encodingTable && m_hasDifferences && code < 256) {
        appendGlyphNameUnit(text, (*m_encodingTable)[code]);
    } else {
        appendUnit(text, char16_t(code));
    }
}

// A code the /ToUnicode map leaves out still reads through the published CMap, if any.
std::optional<QByteArray> QBPDFFont::unitsForCode(quint32 code) const
{
    std::optional<QByteArray> units = m_cmap->lookup(code);
    if (!units && m_codeMap)
        units = m_codeMap->lookup(code);
    return units;
}

// Every page's text runs through stringForData; for one-byte fonts the text of each of the 256
// codes is worked out once, when the font is made, instead of per character shown.
void QBPDFFont::buildOneByteText()
{
    if (m_isTwoByte || !m_encodingTable)
        return;
    auto table = std::make_unique<OneByteText>();
    for (quint32 code = 0; code < 256; ++code) {
        QString &text = table->texts[code];
        appendTextForCode(text, code, true);
        table->units[code] = text.size() == 1 ? text.front().unicode() : OneByteText::notOneUnit;
    }
    m_oneByteText = std::move(table);
}

double QBPDFFont::widthForGlyph(quint32 code) const
{
    if (m_fontType == QBPDFFontTypeType0)
        return type0Width(cidForCode(code)); // /W is keyed by CID
    return simpleWidth(code);
}

double QBPDFFont::verticalAdvance(quint32 code) const
{
    const WidthRun *run = runHolding(m_w2Runs, cidForCode(code));
    return -(run ? run->width : m_dw2);
}

double QBPDFFont::verticalOriginX(quint32 code) const
{
    const quint32 cid = cidForCode(code);
    const WidthRun *run = runHolding(m_w2Runs, cid);
    return run ? run->originX : type0Width(cid) / 2;
}

quint32 QBPDFFont::cidForCode(quint32 code) const
{
    return m_codeMap ? m_codeMap->cidForCode(code) : code;
}

double QBPDFFont::type0Width(quint32 code) const
{
    const WidthRun *run = runHolding(m_wRuns, code);
    return run ? run->width : m_dw;
}

double QBPDFFont::simpleWidth(quint32 code) const
{
    if (!m_hasWidthTable)
        return measuredWidth(code);
    double width = 0;
    if (code < m_firstChar)
        width = widthEntry(0);
    else if (code - m_firstChar < m_nWidths)
        width = widthEntry(code - m_firstChar);
    else if (code > m_lastChar)
        width = widthEntry(0);
    else
        return measuredWidth(code);
    if (m_widthsInGlyphSpace)
        width *= m_fontMatrix.m11(); // a displacement: the matrix without its translation
    return width;
}

double QBPDFFont::widthEntry(quint64 index) const
{
    return index < m_widths.size() ? m_widths[index] : 0;
}

double QBPDFFont::measuredWidth(char32_t character) const
{
    const auto &font = fontForWidths();
    if (!font || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF))
        return 0;
    return font->advance(QString::fromUcs4(&character, 1)) / measuringSize;
}

const std::optional<qbpdf::PlatformFont> &QBPDFFont::fontForWidths() const
{
    std::call_once(m_fontForWidthsFound, [this] {
        // Installed fonts are measured only in a GUI application: elsewhere the font goes
        // without one, as a font with no name does.
        if (m_measuringName.isEmpty() || !qbpdf::guiApplicationRunning())
            return;
        m_fontForWidths = qbpdf::PlatformFont::fontWithName(
            qbpdf::PlatformFont::postscriptNameFromFullName(m_measuringName), measuringSize);
        if (!m_fontForWidths)
            m_fontForWidths = qbpdf::PlatformFont::systemFont(measuringSize);
    });
    return m_fontForWidths;
}

std::optional<QByteArray> QBPDFFont::dataForGlyph(quint16 code) const
{
    if (!m_cmap)
        return std::nullopt;
    return m_cmap->stringDataForGlyph(code);
}

double QBPDFFont::metric(const char *key, int boxIndex, const std::function<double()> &fallback) const
{
    const std::shared_ptr<QBPDFObjectDictionary> descriptor = metricsDescriptor();
    const QBPDFObjectPtr value = entry(descriptor, key);
    double result = value ? number(value) / 1000 : fallback();
    if (result == 0) {
        const QBPDFObjectPtr box = entry(descriptor, "FontBBox");
        const QBPDFArrayList corners = hasType(box, QBPDFObjectTypeArray) ? box->arrayValue() : QBPDFArrayList();
        if (boxIndex < corners.size())
            result = number(resolved(corners[boxIndex])) / 1000;
    }
    return result;
}

template <typename Compute>
double QBPDFFont::lazyMetric(LazyMetric &metric, Compute compute) const
{
    if (!metric.known.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!metric.known.load(std::memory_order_relaxed)) {
            metric.value = compute();
            metric.known.store(true, std::memory_order_release);
        }
    }
    return metric.value;
}

double QBPDFFont::ascent() const
{
    return lazyMetric(m_ascent, [this] {
        return metric("Ascent", 3, [this] {
            const auto &font = fontForWidths();
            return font ? font->ascent() / measuringSize : 1;
        });
    });
}

double QBPDFFont::descent() const
{
    return lazyMetric(m_descent, [this] {
        return metric("Descent", 1, [this] {
            const auto &font = fontForWidths();
            return font ? font->descent() / measuringSize : 0;
        });
    });
}

quint32 QBPDFFont::descriptorFlags() const
{
    return m_fontDescriptor ? quint32(integer(entry(m_fontDescriptor, "Flags"))) : 0;
}

std::optional<qbpdf::PlatformFont> QBPDFFont::CTFont() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_CTFont;
}

void QBPDFFont::setCTFont(const std::optional<qbpdf::PlatformFont> &font)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_CTFont = font;
}

bool QBPDFFont::isEqual(const QBPDFFont &other) const
{
    return m_fontDictionary->isEqual(other.m_fontDictionary);
}

QString QBPDFFont::description() const
{
    return QStringLiteral("%1 %2").arg(m_fontName, nameText(entry(m_fontDictionary, "Subtype")));
}
