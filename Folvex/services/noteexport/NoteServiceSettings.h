#pragma once

#include <QString>
#include <QUrl>

class UserDefaults;

// Where the note service is and how the application signs its requests: the service's web
// address (its sign-in pages, "https://host/"), the user store's address, the application's consumer key and
// secret, and the ENML document type's address. Nothing is built in: without a key, a secret,
// a host and a user store the export is off and nothing is sent.
struct NoteServiceSettings
{
    static inline const QString kServiceKey = QStringLiteral("noteServiceURL");
    static inline const QString kUserStoreKey = QStringLiteral("noteServiceUserStoreURL");
    static inline const QString kConsumerKeyKey = QStringLiteral("noteServiceConsumerKey");
    static inline const QString kConsumerSecretKey = QStringLiteral("noteServiceConsumerSecret");
    static inline const QString kENMLDTDKey = QStringLiteral("noteServiceENMLDTD");
    static inline const QString kDefaultENMLDTD = QStringLiteral("http://xml.evernote.com/pub/enml2.dtd");

    QUrl serviceUrl;
    QUrl userStoreUrl;
    QString consumerKey;
    QString consumerSecret;
    QString enmlDtd = kDefaultENMLDTD;

    static NoteServiceSettings from(const UserDefaults &defaults);
    bool isConfigured() const;
    // Whether the stored settings are complete, read for a menu: without a consumer key (the
    // usual case) nothing more is read.
    static bool isConfiguredIn(const UserDefaults &defaults);
    // The sign-in's addresses on the web host: the token requests, the authorise page, the scope.
    QUrl tokenUrl() const;
    QUrl authoriseUrl() const;
    QString scope() const;
    // Where the sign-in ends: the service's home page.
    QUrl callbackUrl() const;
};
