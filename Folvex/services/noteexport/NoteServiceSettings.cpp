/*
 * Reads the note service's settings from the user defaults, tells whether they suffice for an
 * export, and derives the sign-in addresses from the service's address.
 */
#include "services/noteexport/NoteServiceSettings.h"

#include "platform/UserDefaults.h"

using namespace Qt::StringLiterals;

NoteServiceSettings NoteServiceSettings::from(const UserDefaults &defaults)
{
    NoteServiceSettings settings;
    // Only the addresses are trimmed. The key and the secret are taken exactly as stored, so a
    // stray space counts as part of them.
    settings.serviceUrl = QUrl(defaults.stringForKey(kServiceKey).trimmed());
    settings.userStoreUrl = QUrl(defaults.stringForKey(kUserStoreKey).trimmed());
    settings.consumerKey = defaults.stringForKey(kConsumerKeyKey);
    settings.consumerSecret = defaults.stringForKey(kConsumerSecretKey);
    const QString dtd = defaults.stringForKey(kENMLDTDKey);
    if (!dtd.isEmpty())
        settings.enmlDtd = dtd;
    return settings;
}

bool NoteServiceSettings::isConfigured() const
{
    const auto absolute = [](const QUrl &url) { return url.isValid() && !url.isRelative() && !url.host().isEmpty(); };
    return !consumerKey.isEmpty() && !consumerSecret.isEmpty() && absolute(serviceUrl) && absolute(userStoreUrl);
}

bool NoteServiceSettings::isConfiguredIn(const UserDefaults &defaults)
{
    return !defaults.stringForKey(kConsumerKeyKey).isEmpty() && from(defaults).isConfigured();
}

QUrl NoteServiceSettings::tokenUrl() const
{
    return serviceUrl.resolved(QUrl(u"/oauth"_s));
}

QUrl NoteServiceSettings::authoriseUrl() const
{
    return serviceUrl.resolved(QUrl(u"/OAuth.action"_s));
}

QString NoteServiceSettings::scope() const
{
    return callbackUrl().toString();
}

QUrl NoteServiceSettings::callbackUrl() const
{
    return serviceUrl.resolved(QUrl(u"/"_s));
}
