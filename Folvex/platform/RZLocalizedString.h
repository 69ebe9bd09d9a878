#pragma once

#include <QString>

using namespace Qt::StringLiterals;

// The product's name as the texts show it.
inline const QString QBAppNameAppName = u"Folvex"_s;

// The text for a short key or an English sentence: a translation (context "Localizable") when
// one is installed, else the built-in English text of a short key, else the key itself. A
// product name other than "Folvex" replaces the word in the text.
QString RZLocalizedString(const char *key);
// The same for a product named `appName`.
QString RZLocalizedStringForAppName(const char *key, const QString &appName);
