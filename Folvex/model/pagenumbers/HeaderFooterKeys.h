#pragma once

#include <QString>

// The keys of the header-and-footer dictionary (the sheet's user defaults and the stamping's
// settings), spelled as they have always been: "PageNumberAlignement", and the centre text kept
// under "RightText", the right text under "CenterText".
namespace HeaderFooterKeys {

inline const QString position = QStringLiteral("PageNumberPosition");
inline const QString alignment = QStringLiteral("PageNumberAlignement");
inline const QString format = QStringLiteral("PageNumberFormat");
inline const QString batesPrefix = QStringLiteral("PageNumberBatesPrefix");
inline const QString batesDigits = QStringLiteral("PageNumberBatesDigits");
inline const QString showOnFirstPage = QStringLiteral("PageNumberShowOnFirstPage");
inline const QString startingPage = QStringLiteral("PageNumberStartingPage");
inline const QString templateString = QStringLiteral("PageNumberTemplateString");
inline const QString from = QStringLiteral("FromPage");
inline const QString to = QStringLiteral("ToPage");
inline const QString enabled = QStringLiteral("PageNumberEnabled");
inline const QString leftMargin = QStringLiteral("PageSetupLeftMargin");
inline const QString rightMargin = QStringLiteral("PageSetupRightMargin");
inline const QString headerMargin = QStringLiteral("PageSetupHeaderMargin");
inline const QString footerMargin = QStringLiteral("PageSetupFooterMargin");
inline const QString font = QStringLiteral("Font");
inline const QString color = QStringLiteral("Color");
inline const QString leftOtherText = QStringLiteral("LeftOtherText");
inline const QString centerText = QStringLiteral("RightText");
inline const QString rightText = QStringLiteral("CenterText");

} // namespace HeaderFooterKeys
