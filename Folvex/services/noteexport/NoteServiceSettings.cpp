#include "services/noteexport/NoteServiceSettings.h"

#include "platform/UserDefaults.h"

using namespace Qt::StringLiterals;

NoteServiceSettings NoteServiceSettings::from(const UserDefaults &defaults)
{
    NoteServiceSettings settings;
    settings.host = defaults.stringForKey(kHostKey).trimmed();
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
    return !consumerKey.isEmpty() && !consumerSecret.isEmpty() && !host.isEmpty() && userStoreUrl.isValid() &&
           !userStoreUrl.isRelative();
}

QUrl NoteServiceSettings::tokenUrl() const
{
    return QUrl(u"https://%1/oauth"_s.arg(host));
}

QUrl NoteServiceSettings::authoriseUrl() const
{
    return QUrl(u"https://%1/OAuth.action"_s.arg(host));
}

QString NoteServiceSettings::scope() const
{
    return u"https://%1/"_s.arg(host);
}

QUrl NoteServiceSettings::callbackUrl() const
{
    return QUrl(scope());
}
