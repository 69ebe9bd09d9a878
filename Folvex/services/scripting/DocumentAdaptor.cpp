#include "services/scripting/DocumentAdaptor.h"

#include "model/document/RZPDFDocument.h"
#include "services/scripting/HeaderFooterSettings.h"
#include "services/scripting/ScriptableDocuments.h"
#include "services/scripting/ScriptedDocument.h"
#include "services/scripting/ScriptingService.h"

#include <QDBusArgument>
#include <QDBusMetaType>

namespace {

// A value as the bus delivered it, nested records and lists unpacked into plain variants.
QVariant plainValue(const QVariant &value)
{
    if (value.metaType() != QMetaType::fromType<QDBusArgument>())
        return value;
    const auto argument = value.value<QDBusArgument>();
    switch (argument.currentType()) {
    case QDBusArgument::MapType: {
        QVariantMap record = qdbus_cast<QVariantMap>(argument);
        for (auto entry = record.begin(); entry != record.end(); ++entry)
            *entry = plainValue(*entry);
        return record;
    }
    case QDBusArgument::ArrayType: {
        QVariantList list;
        argument.beginArray();
        while (!argument.atEnd())
            list.append(plainValue(argument.asVariant()));
        argument.endArray();
        return list;
    }
    default:
        return argument.asVariant();
    }
}

QVariantMap plainRecord(const QVariantMap &record)
{
    return plainValue(QVariant(record)).toMap();
}

} // namespace

DocumentAdaptor::DocumentAdaptor(ScriptedDocument *object) : QDBusAbstractAdaptor(object), m_object(*object)
{
}

int DocumentAdaptor::pageCount() const
{
    const auto document = m_object.document();
    return document ? int(document->pageCount()) : 0;
}

QStringList DocumentAdaptor::permissions() const
{
    const auto document = m_object.document();
    return document ? DocumentScripting::permissionsFromScript(*document) : QStringList();
}

QString DocumentAdaptor::plainText() const
{
    const auto document = m_object.document();
    return document ? DocumentScripting::plainText(*document) : QString();
}

void DocumentAdaptor::run(const QDBusMessage &message,
                          const std::function<DocumentScripting::Outcome(RZPDFDocument &)> &command)
{
    const auto document = m_object.document();
    const auto error = document ? command(*document) : ScriptingError::documentClosed();
    if (error)
        m_object.service().replyError(message, *error);
    // The page objects follow at once, so that the caller can address a new page next.
    m_object.syncPages();
}

void DocumentAdaptor::InsertBlankPage(uint index, const QDBusMessage &message)
{
    run(message, [index](RZPDFDocument &document) { return DocumentScripting::insertBlankPage(document, index); });
}

void DocumentAdaptor::RemovePage(uint index, const QDBusMessage &message)
{
    run(message, [index](RZPDFDocument &document) { return DocumentScripting::removePage(document, index); });
}

void DocumentAdaptor::AppendPagesFrom(const QDBusObjectPath &path, const QDBusMessage &message)
{
    const auto source = m_object.service().documentAt(path);
    run(message, [&source](RZPDFDocument &document) -> DocumentScripting::Outcome {
        if (!source)
            return ScriptingError::documentClosed();
        return DocumentScripting::appendPagesFrom(document, source);
    });
}

void DocumentAdaptor::SetPermissions(const QStringList &codes, const QDBusMessage &message)
{
    run(message,
        [&codes](RZPDFDocument &document) { return DocumentScripting::setPermissionsFromScript(document, codes); });
}

void DocumentAdaptor::SetOwnerPassword(const QString &password, const QDBusMessage &message)
{
    run(message, [&password](RZPDFDocument &document) {
        return DocumentScripting::setOwnerPasswordFromScript(document, password);
    });
}

void DocumentAdaptor::Save(const QString &path, const QString &password, const QString &method,
                           const QDBusMessage &message)
{
    run(message, [&](RZPDFDocument &document) { return DocumentScripting::save(document, path, password, method); });
}

void DocumentAdaptor::Search(const QString &, const QDBusMessage &message)
{
    m_object.service().replyError(message, ScriptingError::notAvailable(u"Searching"_s));
}

void DocumentAdaptor::Redact(bool, const QDBusMessage &message)
{
    m_object.service().replyError(message, ScriptingError::notAvailable(u"Redaction"_s));
}

void DocumentAdaptor::StartOCR(const QDBusMessage &message)
{
    m_object.service().replyError(message, ScriptingError::notAvailable(u"Text recognition"_s));
}

void DocumentAdaptor::InsertHeader(const QVariantMap &properties, const QDBusMessage &message)
{
    insertHeaderOrFooter(properties, true, message);
}

void DocumentAdaptor::InsertFooter(const QVariantMap &properties, const QDBusMessage &message)
{
    insertHeaderOrFooter(properties, false, message);
}

void DocumentAdaptor::insertHeaderOrFooter(const QVariantMap &properties, bool header, const QDBusMessage &message)
{
    run(message, [&](RZPDFDocument &document) -> DocumentScripting::Outcome {
        ScriptingError error;
        if (!HeaderFooterSettings::headerFooterSettingsFromScriptArguments(document, plainRecord(properties), header,
                                                                           &error))
            return error;
        return ScriptingError::notAvailable(u"Adding headers and footers"_s);
    });
}

void DocumentAdaptor::Close(const QDBusMessage &message)
{
    run(message, [this](RZPDFDocument &document) -> DocumentScripting::Outcome {
        ScriptableDocuments &documents = m_object.service().documents();
        if (documents.hasUnsavedChanges(document.shared_from_this()))
            return ScriptingError{ScriptingError::kCommandFailed,
                                  u"The document has unsaved changes: save it before closing it."_s};
        documents.close(document.shared_from_this());
        return std::nullopt;
    });
}

#include "moc_DocumentAdaptor.cpp"
