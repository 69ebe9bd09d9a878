/*
 * Finds installed fonts through fontconfig and turns the chosen face into a Qt font that can be
 * measured and drawn. A name is tried as a PostScript name, a full name, a family and at last a
 * family with a style suffix, and the answer, found or not, is remembered by name. Each font keeps
 * its QFont at one large measuring size and its real size apart, so metrics are scaled from the
 * one to the other. The remembered names and the default font are shared between threads, each
 * behind its own mutex.
 */
#include <QBPDFKit/platform/PlatformFont.h>

#include "platform/GuiApplication.h"

#include "support/Log.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QSet>
#include <fontconfig/fontconfig.h>
#include <memory>
#include <mutex>

namespace {

// Metrics are taken unhinted at this pixel size (design units of most fonts) and scaled.
constexpr int measuringPixelSize = 1000;

struct PatternDeleter
{
    void operator()(FcPattern *pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// Copies the text out, so the result outlives the pattern. A missing property or an index past the
// last value gives an empty string, which matchedFace() uses to end its loop.
QString patternString(const FcPattern *pattern, const char *object, int index = 0)
{
    FcChar8 *value = nullptr;
    if (FcPatternGetString(pattern, object, index, &value) != FcResultMatch)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char *>(value));
}

Pattern newPattern(const char *object, const QString &value)
{
    Pattern pattern(FcPatternCreate());
    // fontconfig copies the string, so the temporary UTF-8 buffer need only last for this call.
    FcPatternAddString(pattern.get(), object, reinterpret_cast<const FcChar8 *>(value.toUtf8().constData()));
    return pattern;
}

// The first installed face that has every property of the query.
Pattern listedFace(Pattern query)
{
    // Listed faces carry only the properties named here, so whatever fromFace() reads must be
    // among them.
    FcObjectSet *properties = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_WEIGHT, FC_SLANT, FC_POSTSCRIPT_NAME, FC_FULLNAME, nullptr);
    FcFontSet *faces = FcFontList(nullptr, query.get(), properties);
    FcObjectSetDestroy(properties);
    Pattern face;
    // The set owns its patterns: the face is duplicated before the set is destroyed.
    if (faces && faces->nfont > 0)
        face.reset(FcPatternDuplicate(faces->fonts[0]));
    if (faces)
        FcFontSetDestroy(faces);
    return face;
}

// Makes spellings that differ in case or spaces compare equal: "Noto Sans" and "notosans" both
// become "notosans".
QString comparableFamily(const QString &family)
{
    return family.toCaseFolded().remove(u' ');
}

// Families the user asked for and aliases bound to them strongly: a match among these is a real
// answer, while weakly bound families are fontconfig's generic fall-backs.
QSet<QString> stronglyBoundFamilies(const FcPattern *pattern)
{
    QSet<QString> families;
    FcValue value;
    FcValueBinding binding;
    for (int i = 0; FcPatternGetWithBinding(pattern, FC_FAMILY, i, &value, &binding) == FcResultMatch; ++i) {
        if (value.type == FcTypeString && binding != FcValueBindingWeak)
            families.insert(comparableFamily(QString::fromUtf8(reinterpret_cast<const char *>(value.u.s))));
    }
    return families;
}

// fontconfig's best installed face for the query, after its configured substitutions.
Pattern bestFace(FcPattern *query)
{
    // Both substitutions edit the caller's query in place and must precede the match;
    // matchedFace() afterwards reads the families and bindings they leave there.
    FcConfigSubstitute(nullptr, query, FcMatchPattern);
    FcDefaultSubstitute(query);
    FcResult result = FcResultNoMatch;
    return Pattern(FcFontMatch(nullptr, query, &result));
}

// fontconfig answers with some face even for a family that is not installed, so its answer counts
// only if one of the face's family names is strongly bound in the query. Otherwise the result is
// empty, which lets lookedUpFont() go on to its next attempt.
Pattern matchedFace(const QString &family, qbpdf::PlatformFont::Traits traits)
{
    Pattern query = newPattern(FC_FAMILY, family);
    FcPatternAddInteger(query.get(), FC_WEIGHT, traits.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(query.get(), FC_SLANT, traits.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    Pattern face = bestFace(query.get());
    if (!face)
        return face;
    // Read after bestFace(), which has added the configured aliases to the query; read before it,
    // the set would lack them and an aliased face would be rejected.
    const QSet<QString> wanted = stronglyBoundFamilies(query.get());
    for (int i = 0; !patternString(face.get(), FC_FAMILY, i).isEmpty(); ++i) {
        if (wanted.contains(comparableFamily(patternString(face.get(), FC_FAMILY, i))))
            return face;
    }
    return {};
}

// "Helvetica-BoldOblique" or "Arial,Bold" as a family and the traits its style part names.
std::optional<std::pair<QString, qbpdf::PlatformFont::Traits>> splitStyledName(const QString &name)
{
    // A comma takes precedence; failing that the last hyphen splits, since a family may itself
    // contain hyphens. "Helvetica-BoldOblique" splits at index 9 into "Helvetica" with bold and
    // italic set. A separator at index 0 leaves no family and gives nothing.
    qsizetype separator = name.indexOf(u',');
    if (separator < 0)
        separator = name.lastIndexOf(u'-');
    if (separator <= 0)
        return std::nullopt;
    const QString style = name.mid(separator + 1);
    const qbpdf::PlatformFont::Traits traits{style.contains(QStringLiteral("Bold")),
                                           style.contains(QStringLiteral("Italic")) || style.contains(QStringLiteral("Oblique"))};
    return std::make_pair(name.left(separator), traits);
}

// Qt measures fonts only in a GUI application; elsewhere a font's metrics read 0, said once.
bool canMeasure()
{
    if (qbpdf::guiApplicationRunning())
        return true;
    static std::once_flag said;
    std::call_once(said, [] { qbpdf::logLine(QStringLiteral("Fonts cannot be measured without a GUI application")); });
    return false;
}

} // namespace

qbpdf::PlatformFont::PlatformFont(const QFont &font, const QString &postScriptName, const QString &fullName, double size)
    : m_font(font), m_postScriptName(postScriptName), m_fullName(fullName), m_size(size)
{
    // The QFont stays at the measuring size whatever `size` is, so metrics scale linearly with
    // m_size; hinting would round them to the pixel grid.
    m_font.setPixelSize(measuringPixelSize);
    m_font.setHintingPreference(QFont::PreferNoHinting);
    m_font.setKerning(false);
}

// Borrows the pattern: its owner must keep it alive until fromFace() returns, which copies out
// what it needs.
struct qbpdf::PlatformFont::Face
{
    const FcPattern *pattern;
};

qbpdf::PlatformFont qbpdf::PlatformFont::fromFace(const Face &described, double size)
{
    const FcPattern *face = described.pattern;
    QFont font(patternString(face, FC_FAMILY));
    // Weight and slant as well as the style name: Qt falls back to them when the style name
    // is spelt differently in its own database.
    int weight = FC_WEIGHT_REGULAR;
    // These defaults stand when the face lacks the property, as a failed lookup leaves the
    // variable untouched.
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(face, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(face, FC_SLANT, 0, &slant);
    // fontconfig's weights use another scale than Qt's: its regular, 80, becomes 400 and its bold,
    // 200, becomes 700. The clamp keeps the result within what QFont accepts.
    font.setWeight(QFont::Weight(qBound(1, qRound(FcWeightToOpenTypeDouble(weight)), 1000)));
    font.setItalic(slant != FC_SLANT_ROMAN);
    font.setStyleName(patternString(face, FC_STYLE));
    return qbpdf::PlatformFont(font, patternString(face, FC_POSTSCRIPT_NAME), patternString(face, FC_FULLNAME), size);
}

std::optional<qbpdf::PlatformFont> qbpdf::PlatformFont::fontWithName(const QString &name, double size)
{
    if (name.isEmpty())
        return std::nullopt;
    // fontconfig answers a name the same way for the whole run, and asking costs about a
    // millisecond: every font of every page asks, so each name is asked once. Documents name
    // few fonts; the memo starts over should a long run see very many.
    constexpr qsizetype kRememberedNames = 1024;
    static std::mutex lock;
    static QHash<QString, std::optional<PlatformFont>> answers;
    {
        std::lock_guard guard(lock);
        // The size is not part of the key: a name first asked at 12 and then at 9 gets the same
        // face with its size replaced. An empty remembered answer means the name was looked up and
        // not found.
        if (const auto known = answers.constFind(name); known != answers.constEnd())
            return *known ? std::optional(known->value().fontWithSize(size)) : std::nullopt;
    }
    // Looked up without the lock, so a slow query does not hold up other threads. Two threads may
    // look up the same new name; the later insert just replaces the earlier.
    auto answer = lookedUpFont(name, size);
    std::lock_guard guard(lock);
    if (answers.size() >= kRememberedNames)
        answers.clear();
    answers.insert(name, answer);
    return answer;
}

std::optional<qbpdf::PlatformFont> qbpdf::PlatformFont::lookedUpFont(const QString &name, double size)
{
    // Exact names come before the looser family match. "Arial,Bold", if no earlier step knows it,
    // ends as family "Arial" with the bold trait.
    Pattern face = listedFace(newPattern(FC_POSTSCRIPT_NAME, name));
    if (!face)
        face = listedFace(newPattern(FC_FULLNAME, name));
    if (!face)
        face = matchedFace(name, Traits{});
    if (!face) {
        if (const auto styled = splitStyledName(name))
            face = matchedFace(styled->first, styled->second);
    }
    if (!face)
        return std::nullopt;
    return fromFace(Face{face.get()}, size);
}

std::optional<qbpdf::PlatformFont> qbpdf::PlatformFont::fontWithFamily(const QString &family, Traits traits, double size)
{
    const Pattern face = matchedFace(family, traits);
    if (!face)
        return std::nullopt;
    return fromFace(Face{face.get()}, size);
}

qbpdf::PlatformFont qbpdf::PlatformFont::systemFont(double size)
{
    // Without a GUI application Qt has no system font to tell: fontconfig's default face serves.
    if (!guiApplicationRunning()) {
        const Pattern face = bestFace(newPattern(FC_FAMILY, QStringLiteral("sans-serif")).get());
        if (face)
            return fromFace(Face{face.get()}, size);
        // Reached only when fontconfig has no face to offer; the caller still gets a font, with
        // empty names.
        return qbpdf::PlatformFont(QFont(), QString(), QString(), size);
    }
    const QFontInfo resolved(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    Pattern query = newPattern(FC_FAMILY, resolved.family());
    FcPatternAddString(query.get(), FC_STYLE, reinterpret_cast<const FcChar8 *>(resolved.styleName().toUtf8().constData()));
    const Pattern face = listedFace(std::move(query));
    if (face)
        return fromFace(Face{face.get()}, size);
    // No listed face has both this family and this style name, so Qt's own description serves,
    // without a PostScript name.
    QFont font(resolved.family());
    font.setStyleName(resolved.styleName());
    return qbpdf::PlatformFont(font, QString(), resolved.family(), size);
}

QString qbpdf::PlatformFont::postscriptNameFromFullName(const QString &fullName)
{
    // The size is arbitrary, as only the name is used. An unknown name comes back unchanged.
    const std::optional<qbpdf::PlatformFont> font = fontWithName(fullName, 1);
    if (!font || font->postScriptName().isEmpty())
        return fullName;
    return font->postScriptName();
}

qbpdf::PlatformFont qbpdf::PlatformFont::fontWithSize(double size) const
{
    qbpdf::PlatformFont font(*this);
    font.m_size = size;
    return font;
}

double qbpdf::PlatformFont::ascent() const
{
    if (!canMeasure())
        return 0;
    // An ascent of 905 at the measuring size gives 905 * 12 / 1000 = 10.86 for a font of size 12.
    return QFontMetricsF(m_font).ascent() * m_size / measuringPixelSize;
}

double qbpdf::PlatformFont::descent() const
{
    if (!canMeasure())
        return 0;
    return QFontMetricsF(m_font).descent() * m_size / measuringPixelSize;
}

double qbpdf::PlatformFont::advance(const QString &text) const
{
    if (!canMeasure())
        return 0;
    return QFontMetricsF(m_font).horizontalAdvance(text) * m_size / measuringPixelSize;
}

QFont qbpdf::PlatformFont::font() const
{
    QFont font(m_font);
    // Setting a point size replaces the measuring pixel size, and hinting returns to the default
    // for drawing. Kerning stays off, as in advance().
    font.setPointSizeF(m_size);
    font.setHintingPreference(QFont::PreferDefaultHinting);
    return font;
}

bool qbpdf::PlatformFont::operator==(const qbpdf::PlatformFont &other) const
{
    return m_font == other.m_font && m_postScriptName == other.m_postScriptName && m_size == other.m_size;
}

namespace {
std::mutex s_defaultFontLock;
// Empty until the default is first asked for, and again after it is set to nothing.
std::optional<qbpdf::PlatformFont> s_defaultFont;
}

qbpdf::PlatformFont QBPDFDefaultFont()
{
    // Held through the lookup, so only one thread chooses the default. fontWithName() takes its
    // own lock inside this one; code taking both must keep that order.
    std::lock_guard guard(s_defaultFontLock);
    if (!s_defaultFont) {
        s_defaultFont = qbpdf::PlatformFont::fontWithName(qbpdf::PlatformFont::postscriptNameFromFullName(QStringLiteral("Helvetica")), 12.0);
        if (!s_defaultFont)
            s_defaultFont = qbpdf::PlatformFont::systemFont(12.0);
    }
    return *s_defaultFont;
}

void QBPDFSetDefaultFont(const std::optional<qbpdf::PlatformFont> &font)
{
    std::lock_guard guard(s_defaultFontLock);
    // Setting nothing makes the next QBPDFDefaultFont() choose afresh; copies already handed out
    // do not change.
    s_defaultFont = font;
}
