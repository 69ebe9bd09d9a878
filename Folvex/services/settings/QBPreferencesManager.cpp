/*
 * Gives typed access to the user's preferences on top of a UserDefaults store. Construction
 * registers the default values; after that each getter reads the store afresh and each setter
 * writes through setValue, with no copy kept here. Numbers, switches and strings pass nearly
 * straight through, while fonts and the page numbering colour are stored as text and highlight
 * colours as arrays of four numbers. The helpers at the top convert these and answer nullopt for
 * what they cannot read, so that the getters can fall back to a default.
 */
#include "services/settings/QBPreferencesManager.h"

#include "model/imprints/RZColorStrings.h"
#include "platform/UserDefaults.h"

#include <QBPDFKit/graphics/QBPDFColor.h>

#include <QStandardPaths>

#include <pwd.h>
#include <unistd.h>

namespace {

// Red, green, blue and alpha, about 255, 195, 1 and 200 on a scale to 255. It is both the
// registered default and the fallback in highlightColorForKey, which dereferences its conversion
// unchecked, so it must stay a list of exactly four numbers.
const QVariantList defaultHighlightColor = {1, 0.7647, 0.004, 0.784};

// The account's full name (the first field of its GECOS entry), else its login name.
QString fullUserName()
{
    // The entry belongs to the C library and a later lookup may overwrite it, so the fields are
    // copied into QStrings at once. It is null when the account has no entry, and the name is then
    // empty.
    const passwd *account = getpwuid(getuid());
    if (!account)
        return {};
    // "Sample User,Room 12,," gives "Sample User"; a field of blanks counts as empty after
    // trimming and leads to the login name.
    const QString gecos = QString::fromLocal8Bit(account->pw_gecos).section(u',', 0, 0).trimmed();
    return gecos.isEmpty() ? QString::fromLocal8Bit(account->pw_name) : gecos;
}

// storedFont and storedColor write the text that readFont and readColor take back; change either
// side only together with the other.
QString storedFont(const QFont &font) { return font.toString(); }
// The alpha comes first, as in "#ff000000" for opaque black, so transparency survives storing.
QString storedColor(const QColor &color) { return color.name(QColor::HexArgb); }

// A whole font description as QFont::toString writes it (family, size and style fields) that
// names a family at a positive size, else nullopt.
std::optional<QFont> readFont(const QVariant &stored)
{
    // QFont::fromString also takes short forms such as "Helvetica,12". That has one comma, hence
    // two fields, and is refused here before it gets that far.
    constexpr qsizetype describedFields = 10;
    if (stored.typeId() != QMetaType::QString || stored.toString().count(u',') + 1 < describedFields)
        return std::nullopt;
    QFont font;
    // fromString has to run first, as it fills the font that the other two tests look at.
    // pointSizeF is -1 for a font sized in pixels, so such a description is refused as well.
    if (!font.fromString(stored.toString()) || font.family().isEmpty() || font.pointSizeF() <= 0)
        return std::nullopt;
    return font;
}

std::optional<QColor> readColor(const QVariant &stored)
{
    // Goes through text, so whatever does not convert to a colour name or hex form ends as an
    // invalid colour and thus nullopt.
    const QColor color = QColor::fromString(stored.toString());
    return color.isValid() ? std::optional<QColor>(color) : std::nullopt;
}

// Red, green, blue and alpha from 0 to 1, else nullopt.
std::optional<QColor> colorWithArray(const QVariantList &array)
{
    // A missing or shortened array stops here, before the components are looked at.
    if (array.size() != 4)
        return std::nullopt;
    QList<double> components;
    for (const QVariant &component : array) {
        bool ok = false;
        // Reading by way of text accepts numbers stored as strings as well as real ones. The value
        // is rounded to float precision before it is kept as a double.
        components.append(component.toString().toFloat(&ok));
        // One unreadable component rejects the whole colour; no partial colour is made up from the
        // rest.
        if (!ok)
            return std::nullopt;
    }
    return RZColorStrings::colorWithArray(components)->toQColor();
}

// The counterpart of colorWithArray. The colour is brought to RGB first, since a QColor may hold
// another model such as HSV, and each component becomes a QVariant so that the list can be stored.
QVariantList colorArray(const QColor &color)
{
    QVariantList array;
    for (const double component : RZColorStrings::colorArray(QBPDFColor::fromQColor(color.toRgb())))
        array.append(component);
    return array;
}

} // namespace

// The one instance is built on the first call, which is also when the defaults are registered, and
// every later call returns the same object.
QBPreferencesManager &QBPreferencesManager::sharedManager()
{
    static QBPreferencesManager manager(UserDefaults::standard());
    return manager;
}

QBPreferencesManager::QBPreferencesManager(UserDefaults &userDefaults, QObject *parent)
    : QObject(parent), m_userDefaults(userDefaults), m_changeNotifier(this)
{
    // Done in the constructor so that no getter can run before the defaults are in place.
    registerDefaults();
}

// Used both as the registered default of the two font settings and as the replacement for an
// unreadable one. It must itself pass readFont, with a family and a positive point size, or
// fontForKey would rewrite the setting on every read.
QFont QBPreferencesManager::fallbackFont()
{
    return QFont(u"Helvetica"_s, 12);
}

void QBPreferencesManager::registerDefaults()
{
    // Each value has the form its getter expects: fonts and the page numbering colour as text,
    // highlight colours as arrays. A new preference needs its entry here as well as its key and
    // accessors. The user name is looked up while this list is built, so it reflects the account
    // at construction.
    m_userDefaults.registerDefaults({
        {QBViewingScaleFactorKey, 1},
        {QBWindowHeightKey, 1},
        {QBDefaultSidebarKey, 0},
        {QBDefaultViewKey, 1},
        {QBFacingPagesStartKey, 0},
        {QBRememberDocsKey, true},
        {QBEnableAutosavesKey, true},
        {QBShowAutoFormAlertKey, true},
        {QBShowOpenFileOnLaunch, true},
        {QBContinuousScrollingKey, true},
        {QBLockPDFArchiveDocumentsKey, true},
        {QBEnableJavascriptKey, true},
        {QBRunPageOpenScriptsKey, false},
        {QBShowLockPDFArchiveDocumentsAlertKey, true},
        {QBDefaultFontKey, storedFont(fallbackFont())},
        {QBPageNumberingFontKey, storedFont(fallbackFont())},
        {QBPageNumberingColorKey, storedColor(Qt::black)},
        {QBKeyboardIncrementKey, 1},
        {QBGridlineEveryKey, 18},
        {QBMeasurementUnitsKey, 0},
        {QBAutoSwitchSelectionToolKey, true},
        {QBShowGuidesKey, true},
        {QBKeepToolsSelectedKey, true},
        {QBLockImagesKey, 1},
        {QBCustomHighlightColorKey, defaultHighlightColor},
        {QBCustomHighlightColor2Key, defaultHighlightColor},
        {QBCustomHighlightColor3Key, defaultHighlightColor},
        {QBAddNameToAnnotationsKey, true},
        {QBNameKey, fullUserName()},
        {QBOCROnOpenDocumentKey, true},
        {QBOCROnTextSelectionKey, true},
        {QBOCRCompletedSoundTagKey, QBOCRCompletedSoundTag},
        {QBOCRFailedSoundTagKey, QBOCRFailedSoundTag},
        {QBOCRDeskewAutomaticallyKey, true},
        {QBOCRMRCLevelKey, 4},
        {QBCheckFrequencyKey, 1},
        {QBDefaultLinkTypeKey, 2},
        {QBUseDetectedLinksKey, true},
        {QBDefaultZoomKey, 2},
        {QBNewsFeedEnabledKey, false},
    });
}

// setValue does not call this, so code that changes several settings can write them all and then
// announce them once.
void QBPreferencesManager::postPreferencesDidChange()
{
    Q_EMIT preferencesDidChange();
}

// The setters all end here, which makes this the single place where a value goes into the store.
void QBPreferencesManager::setValue(const QString &key, const QVariant &value)
{
    m_userDefaults.setObject(key, value);
}

// Reading may write: a value that readFont refuses is replaced in the store by the fallback, so
// the next read succeeds. That is why this method, and the font getters that use it, are not
// const.
QFont QBPreferencesManager::fontForKey(const QString &key)
{
    if (const std::optional<QFont> font = readFont(m_userDefaults.objectForKey(key)))
        return *font;
    setFontForKey(key, fallbackFont());
    return fallbackFont();
}

void QBPreferencesManager::setFontForKey(const QString &key, const QFont &font)
{
    setValue(key, storedFont(font));
}

// Unlike fontForKey this leaves an unreadable value in the store and only answers with the
// default, so it can be const.
QColor QBPreferencesManager::highlightColorForKey(const QString &key) const
{
    if (const std::optional<QColor> color = colorWithArray(m_userDefaults.arrayForKey(key)))
        return *color;
    return *colorWithArray(defaultHighlightColor);
}

void QBPreferencesManager::setHighlightColorForKey(const QString &key, const QColor &color)
{
    setValue(key, colorArray(color));
}

// The accessors from here on hand the stored value through as it is, without a range check, except
// where a body shows otherwise. Callers must be ready for numbers outside the range they know.
qint64 QBPreferencesManager::viewingScaleFactor() const { return m_userDefaults.integerForKey(QBViewingScaleFactorKey); }
void QBPreferencesManager::setViewingScaleFactor(qint64 value) { setValue(QBViewingScaleFactorKey, value); }
qint64 QBPreferencesManager::windowHeight() const { return m_userDefaults.integerForKey(QBWindowHeightKey); }
void QBPreferencesManager::setWindowHeight(qint64 value) { setValue(QBWindowHeightKey, value); }
qint64 QBPreferencesManager::defaultSidebar() const { return m_userDefaults.integerForKey(QBDefaultSidebarKey); }
void QBPreferencesManager::setDefaultSidebar(qint64 value) { setValue(QBDefaultSidebarKey, value); }
qint64 QBPreferencesManager::defaultView() const { return m_userDefaults.integerForKey(QBDefaultViewKey); }
void QBPreferencesManager::setDefaultView(qint64 value) { setValue(QBDefaultViewKey, value); }
qint64 QBPreferencesManager::facingPagesStart() const { return m_userDefaults.integerForKey(QBFacingPagesStartKey); }
void QBPreferencesManager::setFacingPagesStart(qint64 value) { setValue(QBFacingPagesStartKey, value); }
bool QBPreferencesManager::rememberDocs() const { return m_userDefaults.boolForKey(QBRememberDocsKey); }
void QBPreferencesManager::setRememberDocs(bool value) { setValue(QBRememberDocsKey, value); }
bool QBPreferencesManager::enableAutosaves() const { return m_userDefaults.boolForKey(QBEnableAutosavesKey); }
void QBPreferencesManager::setEnableAutosaves(bool value) { setValue(QBEnableAutosavesKey, value); }
bool QBPreferencesManager::showAutoFormAlert() const { return m_userDefaults.boolForKey(QBShowAutoFormAlertKey); }
void QBPreferencesManager::setShowAutoFormAlert(bool value) { setValue(QBShowAutoFormAlertKey, value); }
bool QBPreferencesManager::showOpenFileOnLaunch() const { return m_userDefaults.boolForKey(QBShowOpenFileOnLaunch); }
void QBPreferencesManager::setShowOpenFileOnLaunch(bool value) { setValue(QBShowOpenFileOnLaunch, value); }
bool QBPreferencesManager::continuousScrolling() const { return m_userDefaults.boolForKey(QBContinuousScrollingKey); }
void QBPreferencesManager::setContinuousScrolling(bool value) { setValue(QBContinuousScrollingKey, value); }
bool QBPreferencesManager::lockPDFArchiveDocuments() const { return m_userDefaults.boolForKey(QBLockPDFArchiveDocumentsKey); }
void QBPreferencesManager::setLockPDFArchiveDocuments(bool value) { setValue(QBLockPDFArchiveDocumentsKey, value); }
bool QBPreferencesManager::enableJavascript() const { return m_userDefaults.boolForKey(QBEnableJavascriptKey); }
void QBPreferencesManager::setEnableJavascript(bool value) { setValue(QBEnableJavascriptKey, value); }
// Needs both switches. With the registered defaults JavaScript is on and this one off, so the
// answer is false. Turning JavaScript off hides this setting without changing it, and turning it
// on again brings the stored choice back.
bool QBPreferencesManager::runPageOpenScripts() const
{
    return enableJavascript() && m_userDefaults.boolForKey(QBRunPageOpenScriptsKey);
}
// Writes only its own switch; the getter still answers false while JavaScript is off.
void QBPreferencesManager::setRunPageOpenScripts(bool value) { setValue(QBRunPageOpenScriptsKey, value); }
bool QBPreferencesManager::showLockPDFArchiveDocumentsAlert() const { return m_userDefaults.boolForKey(QBShowLockPDFArchiveDocumentsAlertKey); }
void QBPreferencesManager::setShowLockPDFArchiveDocumentsAlert(bool value) { setValue(QBShowLockPDFArchiveDocumentsAlertKey, value); }
QFont QBPreferencesManager::defaultFont() { return fontForKey(QBDefaultFontKey); }
void QBPreferencesManager::setDefaultFont(const QFont &font) { setFontForKey(QBDefaultFontKey, font); }
QFont QBPreferencesManager::pageNumberingFont() { return fontForKey(QBPageNumberingFontKey); }
void QBPreferencesManager::setPageNumberingFont(const QFont &font) { setFontForKey(QBPageNumberingFontKey, font); }

// Repairs an unreadable value the way fontForKey does, by storing black before returning it, and
// is not const for the same reason.
QColor QBPreferencesManager::pageNumberingColor()
{
    if (const std::optional<QColor> color = readColor(m_userDefaults.objectForKey(QBPageNumberingColorKey)))
        return *color;
    setPageNumberingColor(Qt::black);
    return Qt::black;
}

void QBPreferencesManager::setPageNumberingColor(const QColor &color) { setValue(QBPageNumberingColorKey, storedColor(color)); }
float QBPreferencesManager::keyboardIncrement() const { return m_userDefaults.floatForKey(QBKeyboardIncrementKey); }
void QBPreferencesManager::setKeyboardIncrement(float value) { setValue(QBKeyboardIncrementKey, value); }
float QBPreferencesManager::gridlineEvery() const { return m_userDefaults.floatForKey(QBGridlineEveryKey); }
void QBPreferencesManager::setGridlineEvery(float value) { setValue(QBGridlineEveryKey, value); }
qint64 QBPreferencesManager::measurementUnits() const { return m_userDefaults.integerForKey(QBMeasurementUnitsKey); }
void QBPreferencesManager::setMeasurementUnits(qint64 value) { setValue(QBMeasurementUnitsKey, value); }
bool QBPreferencesManager::autoSwitchSelectionTool() const { return m_userDefaults.boolForKey(QBAutoSwitchSelectionToolKey); }
void QBPreferencesManager::setAutoSwitchSelectionTool(bool value) { setValue(QBAutoSwitchSelectionToolKey, value); }
bool QBPreferencesManager::showGuides() const { return m_userDefaults.boolForKey(QBShowGuidesKey); }
void QBPreferencesManager::setShowGuides(bool value) { setValue(QBShowGuidesKey, value); }
bool QBPreferencesManager::keepToolsSelected() const { return m_userDefaults.boolForKey(QBKeepToolsSelectedKey); }
void QBPreferencesManager::setKeepToolsSelected(bool value) { setValue(QBKeepToolsSelectedKey, value); }
qint64 QBPreferencesManager::lockImages() const { return m_userDefaults.integerForKey(QBLockImagesKey); }
void QBPreferencesManager::setLockImages(qint64 value) { setValue(QBLockImagesKey, value); }
// The three highlight colours have separate keys but start from the same default, so they look
// alike until the user changes one.
QColor QBPreferencesManager::customHighlightColor() const { return highlightColorForKey(QBCustomHighlightColorKey); }
void QBPreferencesManager::setCustomHighlightColor(const QColor &color) { setHighlightColorForKey(QBCustomHighlightColorKey, color); }
QColor QBPreferencesManager::customHighlightColor2() const { return highlightColorForKey(QBCustomHighlightColor2Key); }
void QBPreferencesManager::setCustomHighlightColor2(const QColor &color) { setHighlightColorForKey(QBCustomHighlightColor2Key, color); }
QColor QBPreferencesManager::customHighlightColor3() const { return highlightColorForKey(QBCustomHighlightColor3Key); }
void QBPreferencesManager::setCustomHighlightColor3(const QColor &color) { setHighlightColorForKey(QBCustomHighlightColor3Key, color); }
bool QBPreferencesManager::addNameToAnnotations() const { return m_userDefaults.boolForKey(QBAddNameToAnnotationsKey); }
void QBPreferencesManager::setAddNameToAnnotations(bool value) { setValue(QBAddNameToAnnotationsKey, value); }
QString QBPreferencesManager::name() const { return m_userDefaults.stringForKey(QBNameKey); }
void QBPreferencesManager::setName(const QString &value) { setValue(QBNameKey, value); }
bool QBPreferencesManager::ocrOnOpenDocument() const { return m_userDefaults.boolForKey(QBOCROnOpenDocumentKey); }
void QBPreferencesManager::setOcrOnOpenDocument(bool value) { setValue(QBOCROnOpenDocumentKey, value); }
bool QBPreferencesManager::ocrOnTextSelection() const { return m_userDefaults.boolForKey(QBOCROnTextSelectionKey); }
void QBPreferencesManager::setOcrOnTextSelection(bool value) { setValue(QBOCROnTextSelectionKey, value); }
qint64 QBPreferencesManager::ocrCompletedSoundTag() const { return m_userDefaults.integerForKey(QBOCRCompletedSoundTagKey); }
void QBPreferencesManager::setOcrCompletedSoundTag(qint64 value) { setValue(QBOCRCompletedSoundTagKey, value); }
qint64 QBPreferencesManager::ocrFailedSoundTag() const { return m_userDefaults.integerForKey(QBOCRFailedSoundTagKey); }
void QBPreferencesManager::setOcrFailedSoundTag(qint64 value) { setValue(QBOCRFailedSoundTagKey, value); }
bool QBPreferencesManager::ocrDeskewAutomatically() const { return m_userDefaults.boolForKey(QBOCRDeskewAutomaticallyKey); }
void QBPreferencesManager::setOcrDeskewAutomatically(bool value) { setValue(QBOCRDeskewAutomaticallyKey, value); }
// The limit is applied on reading, so a stored 9 reads as 5 and a stored -3 as 0. The setter
// stores what it is given, and the store may hold a number that this getter never returns.
qint64 QBPreferencesManager::ocrMRCLevel() const { return std::clamp<qint64>(m_userDefaults.integerForKey(QBOCRMRCLevelKey), 0, 5); }
void QBPreferencesManager::setOcrMRCLevel(qint64 value) { setValue(QBOCRMRCLevelKey, value); }
qint64 QBPreferencesManager::checkFrequency() const { return m_userDefaults.integerForKey(QBCheckFrequencyKey); }
void QBPreferencesManager::setCheckFrequency(qint64 value) { setValue(QBCheckFrequencyKey, value); }

quint8 QBPreferencesManager::defaultLinkType() const
{
    // Only the lowest byte counts: 258 (0x102) reads as 2, and 256 (0x100) leaves 0. Zero is not
    // passed on as a link type but replaced by 2, the same value as the registered default.
    const quint8 lowBits = quint8(m_userDefaults.integerForKey(QBDefaultLinkTypeKey) & 0xff);
    return lowBits == 0 ? 2 : lowBits;
}

// A 0 stored here reads back as 2.
void QBPreferencesManager::setDefaultLinkType(quint8 value) { setValue(QBDefaultLinkTypeKey, value); }
bool QBPreferencesManager::useDetectedLinks() const { return m_userDefaults.boolForKey(QBUseDetectedLinksKey); }
void QBPreferencesManager::setUseDetectedLinks(bool value) { setValue(QBUseDetectedLinksKey, value); }
qint64 QBPreferencesManager::defaultZoom() const { return m_userDefaults.integerForKey(QBDefaultZoomKey); }
void QBPreferencesManager::setDefaultZoom(qint64 value) { setValue(QBDefaultZoomKey, value); }
QString QBPreferencesManager::localDocumentsPath() const { return m_userDefaults.stringForKey(QBLocalDocumentsPathKey); }
void QBPreferencesManager::setLocalDocumentsPath(const QString &value) { setValue(QBLocalDocumentsPathKey, value); }

// The fallback to the user's documents folder is worked out on each call and not stored, so
// localDocumentsPath stays empty until a folder is really set.
QString QBPreferencesManager::localDocumentsFolder() const
{
    const QString stored = localDocumentsPath();
    return stored.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) : stored;
}

// Empty text means that no name is to be added. The stored name is untouched, so it is back as
// soon as the switch is on again.
QString QBPreferencesManager::nameToAddToAnnotation() const
{
    return addNameToAnnotations() ? name() : u""_s;
}

bool QBPreferencesManager::newsFeedEnabled() const { return m_userDefaults.boolForKey(QBNewsFeedEnabledKey); }
void QBPreferencesManager::setNewsFeedEnabled(bool value) { setValue(QBNewsFeedEnabledKey, value); }
// Both addresses are kept as text and parsed on each read. Empty text gives an empty QUrl, so
// callers should test for that before using it.
QUrl QBPreferencesManager::makerServer() const { return QUrl(m_userDefaults.stringForKey(QBMakerServerKey)); }
void QBPreferencesManager::setMakerServer(const QUrl &value) { setValue(QBMakerServerKey, value.toString()); }
QUrl QBPreferencesManager::problemReportAddress() const { return QUrl(m_userDefaults.stringForKey(QBProblemReportAddressKey)); }
void QBPreferencesManager::setProblemReportAddress(const QUrl &value) { setValue(QBProblemReportAddressKey, value.toString()); }

#include "moc_QBPreferencesManager.cpp"
