#pragma once

#include "model/imprints/ImprintKind.h"
#include "model/summary/AnnotationSummaryRecord.h"

#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>

class QBPDFImprint;
class RZPDFImprint;
class RZImprintPageLink;

// The page-object classes: the name each kind shows, and which class a stored property
// dictionary makes. The kind keys are tested in a
// fixed order and the first one present wins; a kind is made only when its class has been
// registered and the key's value has the type that class stores, so a file naming a kind
// this build does not know, or naming it with a value of the wrong type, reads as a plain
// object. Registration happens at start-up, before pages are read; lookups may then run on
// any thread.
class RZImprintKinds
{
public:
    using Factory = std::function<std::shared_ptr<RZPDFImprint>(const std::shared_ptr<QBPDFImprint> &,
                                                                const std::shared_ptr<RZImprintPageLink> &)>;

    // The class name lists and scripts show for `kind` ("RZPDFImprint" for a plain object).
    static QString className(ImprintKind kind);
    // Whether objects of `kind` are form fields (text, button, choice or signature).
    static bool isFormField(ImprintKind kind);
    // Whether objects of `kind` show a picture: plain pictures and images of the page content,
    // not their subclasses.
    static bool isPicture(ImprintKind kind);

    // The annotations pane's list objects of `kind` belong in.
    static AnnotationSummaryList summaryList(ImprintKind kind);

    // The kind keys in the order they are tested.
    static const QStringList &kindKeys();
    // The first kind key present in `dictionary`, or an empty string.
    static QString firstKindKey(const QVariantMap &dictionary);

    // Makes `key` (one of kindKeys()) produce objects through `factory` when its value has
    // `valueType`. Replaces an earlier registration of the key.
    static void registerKind(const QString &key, QMetaType valueType, Factory factory);
    // Forgets every registration made since start: only this build's own kinds remain.
    static void resetToBuiltInKinds();
    // The factory for `dictionary`, or none for a plain object.
    static Factory factoryFor(const QVariantMap &dictionary);
};
