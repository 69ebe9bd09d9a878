/*
 * Puts one document on the bus: properties read it directly, and commands change it and answer the
 * caller. Short commands go through run, which looks up the document, applies a function to it,
 * reports an error and brings the page objects up to date. Searching, redacting, OCR and closing
 * may take longer, so they delay the reply and answer when the work has ended. Search and
 * redaction share one search object, made at first use and kept, so a redaction acts on the
 * matches of the latest search.
 */
#include "services/scripting/DocumentAdaptor.h"

#include "model/commands/PageArtifactCommands.h"
#include "model/document/RZPDFDocument.h"
#include "model/search/DocumentSearch.h"
#include "model/search/SearchActions.h"
#include "services/scripting/HeaderFooterScriptArguments.h"
#include "services/scripting/ScriptableDocuments.h"
#include "services/scripting/ScriptedDocument.h"
#include "services/scripting/ScriptingService.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QFileInfo>

namespace {

// A value as the bus delivered it, nested records and lists unpacked into plain variants.
QVariant plainValue(const QVariant &value)
{
    // A value QtDBus has already decoded, such as a string or a number, needs no unpacking; this
    // is also where the recursion ends.
    if (value.metaType() != QMetaType::fromType<QDBusArgument>())
        return value;
    const auto argument = value.value<QDBusArgument>();
    switch (argument.currentType()) {
    case QDBusArgument::MapType: {
        // The cast opens one level only: for a record {a: {b: 1}} the value of a can still be a
        // marshalled argument, so each value goes through this function again.
        QVariantMap record = qdbus_cast<QVariantMap>(argument);
        for (auto entry = record.begin(); entry != record.end(); ++entry)
            *entry = plainValue(*entry);
        return record;
    }
    case QDBusArgument::ArrayType: {
        // asVariant steps past the element it returns, which is what brings the loop to the end of
        // the array.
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

DocumentAdaptor::~DocumentAdaptor() = default;

int DocumentAdaptor::pageCount() const
{
    // The bus object can be asked when it has no document. The properties then read as 0 or empty
    // instead of failing, while the commands answer with the error for a closed document.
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

QString DocumentAdaptor::name() const
{
    const auto document = m_object.document();
    if (!document)
        return {};
    // "Untitled" means a document without a file. A closed document gives an empty name, so a
    // script can tell the two apart although the path is empty for both.
    return document->fileURL().isEmpty() ? u"Untitled"_s : QFileInfo(document->fileURL()).fileName();
}

QString DocumentAdaptor::path() const
{
    const auto document = m_object.document();
    return document ? document->fileURL() : QString();
}

uint DocumentAdaptor::currentPage() const
{
    const auto document = m_object.document();
    // Pages count from 0 inside and from 1 on the bus: index 2 is reported as 3, and 0 is what a
    // closed document gives.
    return document ? uint(m_object.service().documents().currentPage(document) + 1) : 0;
}

void DocumentAdaptor::run(const QDBusMessage &message,
                          const std::function<DocumentScripting::Outcome(RZPDFDocument &)> &command)
{
    // The command runs to its end before this method returns, which is why the callers' lambdas
    // may capture their arguments by reference. A command that answers later must not be passed
    // here with such captures.
    const auto document = m_object.document();
    const auto error = document ? command(*document) : ScriptingError::documentClosed();
    // Success sends nothing here: the slot returns void without a delayed reply, and QtDBus then
    // sends the empty answer itself.
    if (error)
        m_object.service().replyError(message, *error);
    // The page objects follow at once, so that the caller can address a new page next.
    m_object.syncPages();
}

void DocumentAdaptor::InsertBlankPage(uint index, const QDBusMessage &message)
{
    // The index is passed on as the script gave it; unlike in GoToPage, nothing is subtracted
    // here.
    run(message, [index](RZPDFDocument &document) { return DocumentScripting::insertBlankPage(document, index); });
}

void DocumentAdaptor::RemovePage(uint index, const QDBusMessage &message)
{
    run(message, [index](RZPDFDocument &document) { return DocumentScripting::removePage(document, index); });
}

void DocumentAdaptor::AppendPagesFrom(const QDBusObjectPath &path, const QDBusMessage &message)
{
    // The source is looked up first but tested inside the command, so that its error takes the
    // same way as the others. When this object's own document is closed, run reports that and the
    // test is never reached.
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

void DocumentAdaptor::GoToPage(uint number, const QDBusMessage &message)
{
    run(message, [this, number](RZPDFDocument &document) -> DocumentScripting::Outcome {
        // Numbers start at 1: with 5 pages, 1 to 5 pass and 5 becomes index 4. 0 has to be refused
        // before the subtraction, which would make it -1.
        if (number < 1 || number > document.pageCount())
            return ScriptingError::invalidPageIndex();
        m_object.service().documents().goToPage(document.shared_from_this(), qint64(number) - 1);
        return std::nullopt;
    });
}

void DocumentAdaptor::SaveAs(const QString &path, const QDBusMessage &message)
{
    run(message, [&path](RZPDFDocument &document) -> DocumentScripting::Outcome {
        // Save hands an empty path on to the same function, so SaveAs, which needs a path, has to
        // refuse it here.
        if (path.isEmpty())
            return ScriptingError::parameterError(u"Give the path to save the document to."_s);
        return DocumentScripting::save(document, path, {}, {});
    });
}

void DocumentAdaptor::DuplicatePagesTo(const QDBusObjectPath &targetPath, const QDBusMessage &message)
{
    // The direction is the reverse of AppendPagesFrom: this object's document is the source and
    // the one looked up receives the pages. run therefore updates the page objects of the source
    // only, and the target needs the call of its own at the end.
    const auto target = m_object.service().documentAt(targetPath);
    run(message, [&target](RZPDFDocument &document) -> DocumentScripting::Outcome {
        if (!target)
            return ScriptingError::documentClosed();
        if (target.get() == &document)
            return ScriptingError::parameterError(u"A document's pages are duplicated to another document."_s);
        return DocumentScripting::appendPagesFrom(*target, document.shared_from_this());
    });
    // The target's page objects follow at once too.
    if (target)
        m_object.service().syncPagesOf(target);
}

DocumentSearch *DocumentAdaptor::documentSearch()
{
    const auto document = m_object.document();
    if (!document)
        return nullptr;
    // Made once and kept, together with the connection. The actions refer to this very search
    // object, so the search has to exist first and must not be replaced alone.
    if (!m_search) {
        m_search = std::make_unique<DocumentSearch>(document);
        m_actions = std::make_unique<SearchActions>(document, *m_search);
        // Every call waiting has its answer: the count of the search that ended, the last one.
        connect(m_search.get(), &DocumentSearch::searchFinished, this, [this](qsizetype count) {
            // The list is emptied before the first reply goes out, so no message is answered
            // twice. If two calls are waiting when a search ends with 7 matches, both receive 7.
            for (const QDBusMessage &message : std::exchange(m_searchReplies, {}))
                m_object.service().reply(message, {int(count)});
        });
    }
    return m_search.get();
}

bool DocumentAdaptor::performingSearch() const
{
    // There is no search object before the first Search or Redact; the state then reads as false.
    return m_search && m_search->isSearching();
}

bool DocumentAdaptor::performingRedaction() const
{
    return m_search && m_search->isActing();
}

void DocumentAdaptor::Search(const QString &text, const QDBusMessage &message)
{
    DocumentSearch *search = documentSearch();
    if (!search) {
        m_object.service().replyError(message, ScriptingError::documentClosed());
        return;
    }
    message.setDelayedReply(true);
    // The message is listed before the search starts, so that it is answered even if the search
    // should end within start.
    m_searchReplies.append(message);
    search->start(text, true);
}

void DocumentAdaptor::Redact(bool block, const QDBusMessage &message)
{
    // The search object's own handler is connected when it is made, before the one added below. Qt
    // calls handlers in the order of connection, so waiting Search calls get their count before
    // the redaction begins.
    DocumentSearch *search = documentSearch();
    if (!search) {
        m_object.service().replyError(message, ScriptingError::documentClosed());
        return;
    }
    // Delayed for both branches, since the first answers only when the search ends. Its connection
    // is single-shot: if it stayed, the next search would redact its matches too and answer this
    // message again.
    message.setDelayedReply(true);
    // The matches of a search still running are redacted once all are known.
    if (search->isSearching())
        connect(search, &DocumentSearch::searchFinished, this,
                [this, block, message] { redactLastSearch(block, message); }, Qt::SingleShotConnection);
    else
        redactLastSearch(block, message);
}

void DocumentAdaptor::redactLastSearch(bool block, const QDBusMessage &message)
{
    // The search and its actions must exist by now; Redact, the only caller, makes sure of that
    // through documentSearch.
    const auto outcome = m_actions->redactAll(block ? Redaction::Mode::block : Redaction::Mode::erase);
    // A match left readable is no redaction: the script hears which ones, not a count.
    if (const auto left = SearchActions::leftMessage(outcome, m_search->searchText(), true)) {
        // The refusal explains the failure only when nothing was redacted. With 3 matches done and
        // 2 left, the script gets the message about those left, even if there was a refusal as
        // well.
        const QString why = outcome.refusal && outcome.acted == 0 ? *outcome.refusal : *left;
        m_object.service().replyError(message, {ScriptingError::kCommandFailed, why});
        return;
    }
    m_object.service().reply(message, {int(outcome.acted)});
}

void DocumentAdaptor::StartOCR(const QDBusMessage &message)
{
    const auto document = m_object.document();
    if (!document) {
        m_object.service().replyError(message, ScriptingError::documentClosed());
        return;
    }
    // The answer comes when the run has ended.
    message.setDelayedReply(true);
    // The callback made from the message sends the answer, so nothing is replied here, whether the
    // run succeeds or fails.
    m_object.service().documents().startOCR(
        document, std::nullopt, m_object.service().replyWhenDone(message));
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
    // The script's values pass through three stages: a settings record, the settings made from it,
    // and the run that changes the pages. Each stage can fail with its own text, and the first
    // failure ends the command before the next stage begins.
    run(message, [&](RZPDFDocument &document) -> DocumentScripting::Outcome {
        ScriptingError error;
        const auto record = HeaderFooterScriptArguments::headerFooterSettingsFromScriptArguments(
            document, plainRecord(properties), header, &error);
        if (!record)
            return error;
        QString fault;
        const auto settings = HeaderFooterSettings::fromMap(*record, &fault);
        // Unusable settings are put into the same variant that the command returns when it cannot
        // start, so the one test below catches both.
        auto started = settings ? PageArtifactCommands::headerFooterRun(document.shared_from_this(), *settings)
                                : PageArtifactCommands::Started(fault);
        if (std::holds_alternative<QString>(started))
            return ScriptingError::parameterError(std::get<QString>(started));
        // Only a reference: `started` owns the run and has to live until its error has been read.
        PageContentRun &run = *std::get<std::unique_ptr<PageContentRun>>(started);
        // The run is finished here and not in the background, so that its error can still go into
        // this call's reply.
        run.runToEnd();
        if (run.error())
            return ScriptingError::parameterError(*run.error());
        return std::nullopt;
    });
}

void DocumentAdaptor::Close(const QDBusMessage &message)
{
    // Closing does not use run, which ends as soon as its command returns and then updates the
    // page objects, while here the user may not have decided yet.
    const auto document = m_object.document();
    if (!document) {
        m_object.service().replyError(message, ScriptingError::documentClosed());
        return;
    }
    // The answer may wait for the user's answer to the window's question.
    message.setDelayedReply(true);
    m_object.service().documents().closeAnswering(
        document, m_object.service().replyWhenDone(message));
}

#include "moc_DocumentAdaptor.cpp"
