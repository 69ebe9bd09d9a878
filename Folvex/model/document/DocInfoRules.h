#pragma once

#include <QDateTime>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

class RZPDFDocument;

// The rules for a document's information entries (the /Info dictionary as the engine's
// documentAttributes gives it): what a new document gets, what every save fills in, how the
// entries read back, and the panel's texts of the facts. Every change works on a copy of the
// whole dictionary in which only the named entries differ. Widget-free; any thread for the
// map functions, main thread for those taking a document.
class DocInfoRules
{
public:
    static inline const QString title = QStringLiteral("Title");
    static inline const QString author = QStringLiteral("Author");
    static inline const QString subject = QStringLiteral("Subject");
    static inline const QString keywords = QStringLiteral("Keywords");
    static inline const QString creator = QStringLiteral("Creator");
    static inline const QString producer = QStringLiteral("Producer");
    static inline const QString creationDate = QStringLiteral("CreationDate");
    static inline const QString modificationDate = QStringLiteral("ModDate");

    // A document just made from the blank page: empty title, author, subject and keywords,
    // the application as creator and producer, both dates `now`.
    static QVariantMap blankDocument(QVariantMap attributes, const QDateTime &now);
    // Before a save: a missing Creator, Producer or CreationDate is filled (an empty entry
    // counts as present); ModDate is always `now`.
    static QVariantMap prepareToSave(QVariantMap attributes, const QDateTime &now);
    // The same on a document's engine document; nothing without one. Neither marks it changed.
    static void blankDocument(RZPDFDocument &document);
    static void prepareToSave(RZPDFDocument &document);

    // Sets the entries of `changes` (an empty text stays an empty entry) in a copy of the
    // document's information, stores it and marks the document changed.
    static void changeAttributes(RZPDFDocument &document, const QVariantMap &changes);

    // The date an entry holds: a date, or text that is a PDF date string; invalid otherwise.
    static QDateTime dateOf(const QVariant &entry);
    // The same as ISO 8601 text, empty when it is no date.
    static QString isoDateOf(const QVariant &entry);

    // "W x H" in points, each with up to two decimals.
    static QString pageSizeText(const QSizeF &size);
};
