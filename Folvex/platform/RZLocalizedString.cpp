/*
 * Looks up a user-visible text by key and puts the application's name in it. A translation is
 * tried first, then the table of English texts, and last the key itself. The name is replaced
 * after the lookup, so it changes in translated texts too.
 */
#include "platform/RZLocalizedString.h"

#include "platform/RZNSStringExtensions.h"

#include <QCoreApplication>
#include <QHash>

namespace {

// The translation files must use this same context, or no translation is found.
const char *const kContext = "Localizable";

// The English texts of the short keys; a sentence key is its own English text.
const QHash<QString, QString> &englishTable()
{
    // Built on first use and then shared. The %1 places are left in the text for the caller to
    // fill.
    static const QHash<QString, QString> table{
        {u"HighlightColor1"_s, u"Green"_s},
        {u"HighlightColor2"_s, u"Pink"_s},
        {u"HighlightColor3"_s, u"Purple"_s},
        {u"HighlightColor4"_s, u"Blue"_s},
        {u"HighlightCustom"_s, u"Custom"_s},
        {u"UnderlineHighlight"_s, u"Underline"_s},
        {u"StrikeoutHighlight"_s, u"Strike Out"_s},
        {u"SquiggleHighlight"_s, u"Squiggly"_s},
        {u"Remove"_s, u"Remove Highlight"_s},
        {u"FolvexHideSidebar"_s, u"Hide Sidebar"_s},
        {u"FolvexShowSidebar"_s, u"Show Sidebar"_s},
        {u"MainMenuHideEditingBar"_s, u"Hide Editing Bar"_s},
        {u"MainMenuShowEditingBar"_s, u"Show Editing Bar"_s},
        {u"MainMenuShowFontBar"_s, u"Show Font Bar"_s},
        {u"MainMenuHideFontBar"_s, u"Hide Font Bar"_s},
        {u"PDFItemsSummaryZero"_s, u"No items"_s},
        {u"PDFItemsSummarySingle"_s, u"%1 item"_s},
        {u"PDFItemsSummaryMultiple"_s, u"%1 items"_s},
        {u"PDFItemsHiddenSingle"_s, u", %1 hidden"_s},
        {u"PDFItemsHiddenMultiple"_s, u", %1 hidden"_s},
        {u"RESET_FORM_ALERT_TITLE"_s, u"Reset Form"_s},
        {u"RESET_FORM_ALERT_MESSAGE"_s, u"Every field of the form goes back to its default value. This cannot be undone."_s},
        {u"RESET_FORM_ALERT_DEFAULT_BUTTON"_s, u"Reset"_s},
        {u"DESKEW_PAGE"_s, u"Deskew Page"_s},
        {u"DESKEW_PAGES"_s, u"Deskew Pages"_s},
    };
    return table;
}

} // namespace

QString RZLocalizedStringForAppName(const char *key, const QString &appName)
{
    const QString keyText = QString::fromUtf8(key);
    QString text = QCoreApplication::translate(kContext, key);
    // Qt returns the key itself when it has no translation. "DESKEW_PAGE" then becomes "Deskew
    // Page", while a sentence key, absent from the table, comes back unchanged.
    if (text == keyText)
        text = englishTable().value(keyText, keyText);
    // Six characters that start with "Folvex" are exactly that name, so there is nothing to
    // replace.
    if (appName.size() == 6 && appName.startsWith(u"Folvex"))
        return text;
    return RZNSStringExtensions::stringByReplacing(text, u"Folvex"_s, appName);
}

QString RZLocalizedString(const char *key)
{
    return RZLocalizedStringForAppName(key, QBAppNameAppName);
}
