#include <QBPDFKit/document/QBPDFDocument.h>
#include "document/QBPDFDocumentDetail.h"

#include "document/DocumentDiagnostics.h"
#include "document/FontRegistry.h"
#include "document/ParsedAhead.h"
#include "objects/ObjectStore.h"
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectDirectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>
#include <QBPDFKit/support/QBPDFException.h>
#include <QBPDFKit/support/FileReading.h>
#include "support/Log.h"
#include "support/FileBytes.h"
#include "support/LogScope.h"
#include "xref/QBPDFTrailer.h"
#include "xref/XrefScanner.h"

#include <QFile>
#include <QUuid>
#include <charconv>

namespace {

// The version a file is read as when its header gives none that reads as a number.
constexpr const char *kUnnumberedHeaderVersion = "1.2";

// The permanent identifier of the blank-page template (its first ID string): a document made
// from the template gets one of its own.
const QByteArray kBlankPageTemplateID = QByteArrayLiteral("FolvexBlankPage1");

// Which attempt an open is on.
enum class Attempt { AsGiven, Repaired, Redrawn };

bool booleanOption(const QVariantMap &options, const QString &key)
{
    const QVariant value = options.value(key);
    const bool isNumber = value.typeId() == QMetaType::Bool || value.typeId() == QMetaType::Int
                          || value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::UInt
                          || value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::Double;
    return isNumber && value.toBool();
}

QString describe(const std::exception &exception)
{
    if (const auto *named = dynamic_cast<const qbpdf::NamedException *>(&exception))
        return QStringLiteral("%1: %2").arg(QString::fromLatin1(named->name()), named->reason());
    return QString::fromUtf8(exception.what());
}

std::shared_ptr<QBPDFDocument> failOpen(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return nullptr;
}

// Whether the bytes before `header` are whole %-comment lines, each ended by CR, LF or CR LF.
bool onlyCommentLinesBefore(QByteArrayView bytes, qsizetype header)
{
    qsizetype position = 0;
    while (position < header) {
        if (bytes[position] != '%')
            return false;
        while (position < header && bytes[position] != '\r' && bytes[position] != '\n')
            ++position;
        if (position >= header)
            return false;
        position += bytes[position] == '\r' && position + 1 < header && bytes[position + 1] == '\n' ? 2 : 1;
    }
    return true;
}

// Where the data's first token starts, past white space and %-comment lines.
qsizetype pastLeadingComments(QByteArrayView bytes)
{
    qsizetype position = 0;
    for (;;) {
        while (position < bytes.size() && QBPDFIsWhitespace(bytes[position]))
            ++position;
        if (position >= bytes.size() || bytes[position] != '%')
            return position;
        while (position < bytes.size() && bytes[position] != '\r' && bytes[position] != '\n')
            ++position;
    }
}

struct Template
{
    const char *name;
    const char *caller;
    QByteArray bytes;
    QString readError;
};

std::shared_ptr<QBPDFDocument> openTemplate(Template &tmpl)
{
    const QString path = QStringLiteral(":/QBPDFKit/%1.pdf").arg(QString::fromLatin1(tmpl.name));
    if (tmpl.bytes.isEmpty()) {
        QString reason = QStringLiteral("+[QBPDFDocument %1] failed to retrieve the %2.pdf template document at URL \"qrc%3\"")
                             .arg(QString::fromLatin1(tmpl.caller), QString::fromLatin1(tmpl.name), path);
        if (!tmpl.readError.isEmpty())
            reason += QStringLiteral(" with error message: %1").arg(tmpl.readError);
        throw QBPDFKitException(reason);
    }
    return QBPDFDocument::initWithData(tmpl.bytes);
}

Template loadTemplate(const char *name, const char *caller)
{
    Template tmpl{name, caller, {}, {}};
    QFile file(QStringLiteral(":/QBPDFKit/%1.pdf").arg(QString::fromLatin1(name)));
    if (file.open(QIODevice::ReadOnly))
        tmpl.bytes = file.readAll();
    else
        tmpl.readError = file.errorString();
    return tmpl;
}
}

std::shared_ptr<QBPDFDocument> QBPDFDocument::initWithData(const QByteArray &data, const QVariantMap &options, QString *error)
{
    return qbpdf::QBPDFDocumentPrivate::initWithSharedData(std::make_shared<const QByteArray>(data), options, error);
}

std::shared_ptr<QBPDFDocument> qbpdf::QBPDFDocumentPrivate::initWithSharedData(QBPDFSharedBytes bytes, const QVariantMap &options, QString *error)
{
    if (bytes->isEmpty())
        return failOpen(error, QStringLiteral("The file is empty."));
    Attempt attempt = Attempt::AsGiven;
    QString failure;
    const auto diagnostics = std::make_shared<qbpdf::DocumentDiagnostics>();
    for (;;) {
        auto document = QBPDFDocument::create();
        QBPDFDocumentPrivate &opening = of(*document);
        opening.m_diagnostics = diagnostics;
        const qbpdf::LogScope logScope(diagnostics.get());
        opening.m_noRemoveImprints = booleanOption(options, QBPDFDocumentOptionNoRemoveImprintsKey);
        opening.m_noRemoveRotation = booleanOption(options, QBPDFDocumentOptionNoRemoveRotationKey);
        opening.m_repairTry = attempt != Attempt::AsGiven;
        opening.m_secondTry = attempt == Attempt::Redrawn;
        opening.m_wasOpenedOnSecondTry = opening.m_secondTry;
        try {
            if (opening.openAttemptOnBytes(bytes))
                return document;
            return failOpen(error, failure.isEmpty() ? QStringLiteral("The file is not a PDF document.")
                                                     : QStringLiteral("The file is damaged beyond repair (%1).").arg(failure));
        } catch (const std::exception &exception) {
            failure = describe(exception);
            qbpdf::logLine(QStringLiteral("Exception: %1").arg(failure));
        }
        // Repair reads the whole file: bytes read on demand are all loaded first.
        QByteArray whole;
        try {
            QBPDFSharedBytes current = opening.sourceBytes();
            if (!current)
                current = bytes;
            qbpdf::FileBytes::loadAll(current);
            whole = *current;
        } catch (const std::exception &exception) {
            return failOpen(error, QStringLiteral("The file is damaged beyond repair (%1).").arg(describe(exception)));
        }
        if (attempt == Attempt::AsGiven) {
            whole = document->repairPDFWithData(whole);
            // A repair that failed part-way goes straight on to the redraw.
            attempt = opening.m_repairTry ? Attempt::Redrawn : Attempt::Repaired;
            if (attempt == Attempt::Redrawn)
                whole = QBPDFDocument::printPDFWithData(whole);
        } else if (attempt == Attempt::Repaired) {
            whole = QBPDFDocument::printPDFWithData(whole);
            attempt = Attempt::Redrawn;
        } else {
            return failOpen(error, QStringLiteral("The file is damaged beyond repair (%1).").arg(failure));
        }
        bytes = std::make_shared<const QByteArray>(whole);
        if (whole.isEmpty())
            return failOpen(error, QStringLiteral("The file is damaged beyond repair (%1).").arg(failure));
    }
}

std::shared_ptr<QBPDFDocument> QBPDFDocument::initWithURL(const QString &path, const QVariantMap &options, QString *error)
{
    QString readError;
    // A regular file is read on demand; anything else (a pipe) is read whole.
    QBPDFSharedBytes shared = qbpdf::FileBytes::open(path, &readError);
    if (!shared) {
        const std::optional<QByteArray> bytes = qbpdf::readWholeFile(path, &readError);
        if (!bytes)
            return failOpen(error, readError);
        shared = std::make_shared<const QByteArray>(*bytes);
    }
    auto document = qbpdf::QBPDFDocumentPrivate::initWithSharedData(shared, options, error);
    if (document)
        document->setFileURL(path);
    return document;
}

std::shared_ptr<QBPDFDocument> QBPDFDocument::blankDocument()
{
    static Template tmpl = loadTemplate("blankpage", "blankDocument");
    return openTemplate(tmpl);
}

std::shared_ptr<QBPDFDocument> QBPDFDocument::blankPortfolio()
{
    static Template tmpl = loadTemplate("blankportfolio", "blankPortfolio");
    return openTemplate(tmpl);
}

QByteArray QBPDFDocument::uuidData()
{
    return QUuid::createUuid().toRfc4122();
}

bool QBPDFDocument::versionAndEOF()
{
    const QBPDFSharedBytes data = d->sourceBytes();
    if (!data)
        return false;
    d->loadHeaderBytes(data);
    const QByteArrayView bytes(*data);
    const qsizetype header = bytes.indexOf("%PDF-");
    if (header < 0)
        return d->readsAsHeaderlessFile(bytes);
    if (header + 8 >= bytes.size())
        return false;

    // Comment lines before the header stay (offsets count from the file's start then);
    // anything else before it is cut off so that offsets count from the header.
    if (header >= 2 && !onlyCommentLinesBefore(bytes, header)) {
        qbpdf::logLine(QStringLiteral("%1 bytes precede PDF start marker -- adjusted document data").arg(header));
        qbpdf::FileBytes::loadAll(data);
        setDataRepresentation(std::make_shared<const QByteArray>(data->sliced(header)));
        return versionAndEOF();
    }

    const qsizetype position = header + 5;
    qsizetype tokenEnd = position;
    while (tokenEnd < bytes.size() && !QBPDFIsWhitespace(bytes[tokenEnd]))
        ++tokenEnd;
    const QByteArrayView version = bytes.sliced(position, tokenEnd - position);
    quint64 major = 0;
    const auto [majorEnd, majorError] = std::from_chars(version.data(), version.data() + version.size(), major);
    if (majorError != std::errc()) {
        // Other readers open such a file as the oldest version that has everything it can hold.
        qbpdf::logLine(QStringLiteral("The header's version \"%1\" is no number; reading the file as version %2")
                           .arg(QString::fromLatin1(version.first(std::min<qsizetype>(version.size(), 16))),
                                QString::fromLatin1(kUnnumberedHeaderVersion)));
        d->m_majorVersion = 1;
        d->m_minorVersion = 2;
        d->m_pdfVersion = QString::fromLatin1(kUnnumberedHeaderVersion);
        return d->adoptLineEndAfter(bytes, position);
    }
    d->m_majorVersion = major;
    if (majorEnd < version.data() + version.size() && *majorEnd == '.') {
        quint64 minor = 0;
        if (std::from_chars(majorEnd + 1, version.data() + version.size(), minor).ec == std::errc())
            d->m_minorVersion = minor;
    }
    d->m_pdfVersion = QString::fromLatin1(version);

    return d->adoptLineEndAfter(bytes, position);
}

void qbpdf::QBPDFDocumentPrivate::loadHeaderBytes(const QBPDFSharedBytes &data)
{
    // The header and its line end are near the start; a file where they are not is read whole.
    constexpr qsizetype kHead = 64 * 1024;
    qbpdf::FileBytes *file = qbpdf::FileBytes::backing(data);
    if (!file || file->size() <= kHead) {
        qbpdf::FileBytes::loadAll(data);
        return;
    }
    file->loadRange(0, kHead);
    // The line end must have a byte after it.
    const QByteArrayView head = QByteArrayView(*data).first(kHead - 1);
    const qsizetype header = head.indexOf("%PDF-");
    if (header < 0 || (head.indexOf('\n', header) < 0 && head.indexOf('\r', header) < 0))
        file->loadRange(0, file->size());
}

bool qbpdf::QBPDFDocumentPrivate::adoptLineEndAfter(QByteArrayView bytes, qsizetype position)
{
    qsizetype eol = position;
    while (eol < bytes.size() && bytes[eol] != '\r' && bytes[eol] != '\n')
        ++eol;
    if (eol >= bytes.size() - 1)
        return false;
    setEOL(bytes[eol] == '\r' && bytes[eol + 1] == '\n' ? QByteArrayView("\r\n") : bytes.sliced(eol, 1));
    return true;
}

bool qbpdf::QBPDFDocumentPrivate::readsAsHeaderlessFile(QByteArrayView bytes)
{
    // A file whose header line was blanked or lost but that starts with its first object is
    // still a PDF file: other readers open it, and its offsets count from the start.
    if (!qbpdf::XrefScanner::objectHeaderAt(bytes, pastLeadingComments(bytes)) || !adoptLineEndAfter(bytes, 0))
        return false;
    qbpdf::logLine(QStringLiteral("No PDF start marker; reading the file from its first object"));
    return true;
}

bool qbpdf::QBPDFDocumentPrivate::openAttemptOnBytes(const QBPDFSharedBytes &data)
{
    q.setDataRepresentation(data);
    if (!q.versionAndEOF())
        return false;
    // The document holds its trailers for good: filling them leaves its objects as the bytes have them.
    const bool trailersRead = [this] {
        const qbpdf::UnnotedObjectChanges heldForGood(*this);
        return q.workTrailer();
    }();
    // A newest section that cannot be read is damage like any other: repair it.
    if (!trailersRead)
        throw qbpdf::FolvexParseFailure(QStringLiteral("The newest cross-reference section cannot be read."));
    // The key covers the first ID string as the file has it, before the identifiers are renewed.
    const bool opened = q.evaluateEncryption();
    readIdentifiers();
    if (!opened) {
        m_awaitingSetup = true; // the password is asked for, and unlocking runs the setup steps
        return true;
    }
    runSetupSteps(std::nullopt);
    return true;
}

void qbpdf::QBPDFDocumentPrivate::readIdentifiers()
{
    const auto trailerDictionary = trailer() ? trailer()->trailerDictionary() : nullptr;
    const auto id = trailerDictionary ? trailerDictionary->object(QStringLiteral("ID")) : nullptr;
    m_documentID = id ? id->resolvedArray() : nullptr;
    if (!m_documentID)
        return;
    QBPDFArrayList elements = m_documentID->arrayValue();
    const auto first = elements.isEmpty() ? nullptr : elements.first()->resolvedString();
    if (!first || first->stringData() == kBlankPageTemplateID) {
        if (elements.isEmpty())
            elements.append(nullptr);
        elements[0] = QBPDFMakeStringUsingData(q.uuidData());
    }
    const auto changing = QBPDFMakeStringUsingData(q.uuidData());
    if (elements.size() < 2)
        elements.append(changing);
    else
        elements[1] = changing;
    // So does it its identifiers, renewed here.
    const qbpdf::UnnotedObjectChanges heldForGood(*this);
    m_documentID->setArrayValue(elements);
}

void qbpdf::QBPDFDocumentPrivate::runSetupSteps(const std::optional<QString> &password)
{
    // Object streams are read when one of their objects is first asked for.
    m_rootObject = trailerRoot();
    if (!m_rootObject)
        throw qbpdf::FolvexParseFailure(QStringLiteral("The document has no catalog."));
    adoptCatalogVersion();
    q.processEmbeddedJavaScript();
    q.checkForFormFields();
    const auto pages = m_rootObject->object(QStringLiteral("Pages"));
    // A portfolio may have no page tree: its files are its content.
    if (!pages && !q.isPortfolio())
        throw qbpdf::FolvexParseFailure(QStringLiteral("Empty pages dictionary"));
    prefetchPageTree(pages);
    // The node alone: resolving its entries would read every page its Kids list.
    const auto node = std::dynamic_pointer_cast<QBPDFObjectDictionary>(pages);
    q.setPagesObject(node || !pages ? node : pages->resolvedDictionary());
    q.processDests();
    q.processCollection();
    q.prepPages();
    q.removePagesRotation();
    const bool imprintsRead = q.setupImprints();
    q.processOutline();
    // A file that shows nothing is not opened as an empty document: saving it would lose the file.
    if (m_pages.isEmpty() && !q.isPortfolio())
        throw qbpdf::FolvexParseFailure(QStringLiteral("The document has no pages."));
    if (imprintsRead)
        prepareDisplayCopy();
    q.updateCGDocument(password);
}

void qbpdf::QBPDFDocumentPrivate::adoptCatalogVersion()
{
    const QString version = QBPDFStringValueOf(m_rootObject->object(QStringLiteral("Version")));
    if (!version.isEmpty() && version != m_pdfVersion)
        m_pdfVersion = version;
}

void QBPDFDocument::resetContent()
{
    d->m_store->reset();
    d->m_fonts->clear();
}

void QBPDFDocument::refreshDocDataWithResetPageContent(bool resetPageContent)
{
    const qbpdf::LogScope logScope(d->diagnosticsSink());
    resetContent();
    versionAndEOF();
    workTrailer();
    d->m_rootObject = d->trailerRoot();
    checkForFormFields();
    const auto pagesEntry = d->m_rootObject ? d->m_rootObject->object(QStringLiteral("Pages")) : nullptr;
    // The node alone: resolving it would parse every page it lists, one after another, before
    // they are parsed on a few threads below.
    d->m_pagesObject = std::dynamic_pointer_cast<QBPDFObjectDictionary>(pagesEntry);
    if (!d->m_pagesObject)
        return;

    QBPDFArrayList kids;
    kids.reserve(d->m_pages.size());
    const auto holder = d->holder();
    for (const auto &page : d->m_pages) {
        const auto dictionary = page->pageDictionary();
        kids.append(QBPDFMakeReferenceWithID(holder, dictionary ? dictionary->objectNumber() : 0,
                                             dictionary ? dictionary->generation() : 0));
    }
    QBPDFDictionaryMap entries = d->m_pagesObject->dictionaryValue();
    entries.insert(QStringLiteral("Count"), QBPDFMakeDirectInteger(d->m_pages.size()));
    entries.insert(QStringLiteral("Kids"), QBPDFMakeArray(kids));
    d->m_pagesObject->setDictionaryValue(entries);
    qbpdf::ParsedAhead::dictionaries(kids);

    QBPDFArrayList pagesObjects;
    QList<std::shared_ptr<QBPDFObjectDictionary>> pageObjects;
    processKids(kids, pagesObjects, pageObjects);
    // The old page dictionaries are freed with the old store's objects, on another thread.
    QBPDFArrayList oldDictionaries;
    oldDictionaries.reserve(d->m_pages.size());
    for (const auto &page : d->m_pages)
        oldDictionaries.append(page->pageDictionary());
    for (qsizetype i = 0; i < d->m_pages.size(); ++i) {
        if (i < pageObjects.size())
            d->m_pages.at(i)->setPageDictionary(pageObjects.at(i));
        else
            qbpdf::logLine(QStringLiteral("warning: pageObjects count does not match pageCount"));
        // What was parsed from the old bytes refers to objects of the old store.
        if (resetPageContent)
            d->m_pages.at(i)->resetContent();
    }
    d->m_store->releaseApart(std::move(oldDictionaries));
}
