#pragma once

#include "services/settings/QBPreferencesKeys.h"
#include "services/settings/QBPreferencesViewControllerChangeNotifier.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QUrl>

class UserDefaults;

// The application's preferences: the registered default of each key and one typed accessor per
// preference. Getters read the user defaults and setters write them at once, so a value set
// anywhere is seen everywhere on the next read; a stored value that cannot be read gives the
// default. Only a Preferences pane's change is announced, by preferencesDidChange; setters
// announce nothing. Accessors: any thread.
class QBPreferencesManager : public QObject
{
    Q_OBJECT
public:
    // The process-wide manager over the standard user defaults, made once on first use.
    static QBPreferencesManager &sharedManager();
    // A manager over other user defaults (tests, other suites); registers the defaults.
    explicit QBPreferencesManager(UserDefaults &userDefaults, QObject *parent = nullptr);

    UserDefaults &userDefaults() const { return m_userDefaults; }
    QBPreferencesViewControllerChangeNotifier &changeNotifier() { return m_changeNotifier; }
    void registerDefaults();
    // Announces that a pane changed preferences.
    void postPreferencesDidChange();

    // Helvetica 12 pt, the fallback of both fonts.
    static QFont fallbackFont();

    qint64 viewingScaleFactor() const;
    void setViewingScaleFactor(qint64 value);
    qint64 windowHeight() const;
    void setWindowHeight(qint64 value);
    qint64 defaultSidebar() const;
    void setDefaultSidebar(qint64 value);
    qint64 defaultView() const;
    void setDefaultView(qint64 value);
    qint64 facingPagesStart() const;
    void setFacingPagesStart(qint64 value);
    bool rememberDocs() const;
    void setRememberDocs(bool value);
    bool enableAutosaves() const;
    void setEnableAutosaves(bool value);
    bool showAutoFormAlert() const;
    void setShowAutoFormAlert(bool value);
    bool showOpenFileOnLaunch() const;
    void setShowOpenFileOnLaunch(bool value);
    bool continuousScrolling() const;
    void setContinuousScrolling(bool value);
    bool lockPDFArchiveDocuments() const;
    void setLockPDFArchiveDocuments(bool value);
    bool enableJavascript() const;
    void setEnableJavascript(bool value);
    // Page-open scripts run only with this and JavaScript both on.
    bool runPageOpenScripts() const;
    void setRunPageOpenScripts(bool value);
    bool showLockPDFArchiveDocumentsAlert() const;
    void setShowLockPDFArchiveDocumentsAlert(bool value);
    // Fonts and colours that cannot be read give their fallback, which is written back.
    QFont defaultFont();
    void setDefaultFont(const QFont &font);
    QFont pageNumberingFont();
    void setPageNumberingFont(const QFont &font);
    QColor pageNumberingColor();
    void setPageNumberingColor(const QColor &color);
    float keyboardIncrement() const;
    void setKeyboardIncrement(float value);
    float gridlineEvery() const;
    void setGridlineEvery(float value);
    qint64 measurementUnits() const;
    void setMeasurementUnits(qint64 value);
    bool autoSwitchSelectionTool() const;
    void setAutoSwitchSelectionTool(bool value);
    bool showGuides() const;
    void setShowGuides(bool value);
    bool keepToolsSelected() const;
    void setKeepToolsSelected(bool value);
    qint64 lockImages() const;
    void setLockImages(qint64 value);
    QColor customHighlightColor() const;
    void setCustomHighlightColor(const QColor &color);
    QColor customHighlightColor2() const;
    void setCustomHighlightColor2(const QColor &color);
    QColor customHighlightColor3() const;
    void setCustomHighlightColor3(const QColor &color);
    bool addNameToAnnotations() const;
    void setAddNameToAnnotations(bool value);
    QString name() const;
    void setName(const QString &value);
    bool ocrOnOpenDocument() const;
    void setOcrOnOpenDocument(bool value);
    bool ocrOnTextSelection() const;
    void setOcrOnTextSelection(bool value);
    qint64 ocrCompletedSoundTag() const;
    void setOcrCompletedSoundTag(qint64 value);
    qint64 ocrFailedSoundTag() const;
    void setOcrFailedSoundTag(qint64 value);
    bool ocrDeskewAutomatically() const;
    void setOcrDeskewAutomatically(bool value);
    // Clamped to 0 to 5 on reading; stored unchanged.
    qint64 ocrMRCLevel() const;
    void setOcrMRCLevel(qint64 value);
    qint64 checkFrequency() const;
    void setCheckFrequency(qint64 value);
    // The stored value's low 8 bits, 2 when those are 0.
    quint8 defaultLinkType() const;
    void setDefaultLinkType(quint8 value);
    bool useDetectedLinks() const;
    void setUseDetectedLinks(bool value);
    qint64 defaultZoom() const;
    void setDefaultZoom(qint64 value);

    // A null QString until first set.
    QString localDocumentsPath() const;
    void setLocalDocumentsPath(const QString &value);
    // Where a file panel opens: the folder chosen last, else the user's Documents folder.
    QString localDocumentsFolder() const;
    // `name` when names go on annotations, else the empty string.
    QString nameToAddToAnnotation() const;

    bool newsFeedEnabled() const;
    void setNewsFeedEnabled(bool value);
    QUrl makerServer() const;
    void setMakerServer(const QUrl &value);
    QUrl problemReportAddress() const;
    void setProblemReportAddress(const QUrl &value);

Q_SIGNALS:
    void preferencesDidChange();

private:
    QFont fontForKey(const QString &key);
    void setFontForKey(const QString &key, const QFont &font);
    QColor highlightColorForKey(const QString &key) const;
    void setHighlightColorForKey(const QString &key, const QColor &color);
    void setValue(const QString &key, const QVariant &value);

    UserDefaults &m_userDefaults;
    QBPreferencesViewControllerChangeNotifier m_changeNotifier;
};
