#pragma once

#include <QString>

using namespace Qt::StringLiterals;

// The keys of the registered preferences, in the order of registration.
inline const QString QBViewingScaleFactorKey = u"viewingScaleFactor"_s;
inline const QString QBWindowHeightKey = u"windowHeight"_s;
inline const QString QBDefaultSidebarKey = u"defaultSidebarMode"_s;
inline const QString QBDefaultViewKey = u"defaultView"_s;
inline const QString QBFacingPagesStartKey = u"facingPagesStart"_s;
inline const QString QBRememberDocsKey = u"rememberdocs"_s;
inline const QString QBEnableAutosavesKey = u"enableAutosaves"_s;
inline const QString QBShowAutoFormAlertKey = u"showAutoFormAlert"_s;
inline const QString QBShowOpenFileOnLaunch = u"showOpenFileDialogAtStart"_s;
inline const QString QBContinuousScrollingKey = u"continousScrolling"_s;
inline const QString QBLockPDFArchiveDocumentsKey = u"lockPDFArchiveDocuments"_s;
inline const QString QBEnableJavascriptKey = u"enableJavascript"_s;
// Scripts a document runs by itself when a page is shown; off unless the user turns them on.
inline const QString QBRunPageOpenScriptsKey = u"runPageOpenScripts"_s;
inline const QString QBShowLockPDFArchiveDocumentsAlertKey = u"showLockPDFArchiveDocuments"_s;
inline const QString QBDefaultFontKey = u"defaultFont"_s;
inline const QString QBPageNumberingFontKey = u"pageNumberingFont"_s;
inline const QString QBPageNumberingColorKey = u"pageNumberingColor"_s;
inline const QString QBKeyboardIncrementKey = u"keyboardIncrement"_s;
inline const QString QBGridlineEveryKey = u"gridlineEvery"_s;
inline const QString QBMeasurementUnitsKey = u"measurementUnits"_s;
inline const QString QBAutoSwitchSelectionToolKey = u"autoSwitchSelectionTool"_s;
inline const QString QBShowGuidesKey = u"showGuides"_s;
inline const QString QBKeepToolsSelectedKey = u"keepToolsSelected"_s;
inline const QString QBLockImagesKey = u"lockLargeImages"_s;
inline const QString QBCustomHighlightColorKey = u"customHighlightColor"_s;
inline const QString QBCustomHighlightColor2Key = u"customHighlightColor2"_s;
inline const QString QBCustomHighlightColor3Key = u"customHighlightColor3"_s;
inline const QString QBAddNameToAnnotationsKey = u"addNameToAnnotations"_s;
inline const QString QBNameKey = u"name"_s;
inline const QString QBOCROnOpenDocumentKey = u"ocrOnOpenDocument"_s;
inline const QString QBOCROnTextSelectionKey = u"ocrOnTextSelection"_s;
inline const QString QBOCRCompletedSoundTagKey = u"ocrCompletedSound"_s;
inline const QString QBOCRFailedSoundTagKey = u"ocrFailedSound"_s;
inline const QString QBOCRDeskewAutomaticallyKey = u"ocrDeskewAutomatically"_s;
inline const QString QBOCRMRCLevelKey = u"ocrMRCLevel"_s;
inline const QString QBCheckFrequencyKey = u"checkFrequency"_s;
inline const QString QBDefaultLinkTypeKey = u"defaultLinkType"_s;
inline const QString QBUseDetectedLinksKey = u"useDetectedLinks"_s;
inline const QString QBDefaultZoomKey = u"defaultZoom"_s;

// Used and not registered: the folder last used in the application's open dialogs.
inline const QString QBLocalDocumentsPathKey = u"localDocumentsPath"_s;

// The Linux services: the news feed is off until the user turns it on; the maker's server (news
// and help pages) and the problem-report address are the user's to set, and nothing is asked
// of them while they are empty.
inline const QString QBNewsFeedEnabledKey = u"newsFeedEnabled"_s;
inline const QString QBMakerServerKey = u"makerServer"_s;
inline const QString QBProblemReportAddressKey = u"problemReportAddress"_s;

inline constexpr unsigned QBOCRCompletedSoundTag = 1;
inline constexpr unsigned QBOCRFailedSoundTag = 1;
