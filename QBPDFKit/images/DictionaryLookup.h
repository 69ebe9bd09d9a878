#pragma once

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace qbpdf {

// Typed reads of dictionary entries shared by the image and resource operations. Values are
// resolved through references.
class DictionaryLookup
{
public:
    // None for an absent key; else the integer reading of the value: an integer its value, a
    // null 0, any other kind 0 after the object has logged the misuse.
    static std::optional<qint64> integer(const QBPDFObjectPtr &dictionary, const QString &key);
    // The name's text of the entry, empty for an absent entry or one that is no name.
    static QString name(const QBPDFObjectPtr &dictionary, const QString &key);
    // Whether an image's samples have one component: an image mask, or a gray, indexed,
    // separation, one-colorant DeviceN or one-channel ICC colour space.
    static bool isOneComponentImage(const QBPDFObjectPtr &dictionary);
    // The value resolved to a dictionary: a stream's own, or the dictionary itself; none,
    // quietly, for anything else.
    static std::shared_ptr<QBPDFObjectDictionary> dictionaryOf(const QBPDFObjectPtr &value);
    // The form a graphics state's soft mask draws (the /G group of its /SMask dictionary); none
    // for a state without one (/None, a stream, anything else).
    static std::shared_ptr<QBPDFObjectStream> softMaskGroup(const QBPDFObjectDictionary &state);
    // The entries that say what a one-bit image's samples mean; a re-encoded image keeps them.
    static const QStringList &sampleMeaningKeys();
};

} // namespace qbpdf
