#include "model/sidebar/AnnotationListModel.h"

#include "model/annotations/RZPDFAnnotation.h"
#include "model/annotations/RZPDFAnnotationMarkup.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "platform/RZLocalizedString.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/annotations/QBPDFAnnotationType.h>

#include <QLocale>
#include <QRegularExpression>

struct AnnotationListModel::Found
{
    std::shared_ptr<RZPDFImprint> imprint;
    // A markup's covered text, read on the worker: laying out a page's text takes long.
    std::optional<QString> coveredText;
};

namespace {

constexpr int kHighlightsTag = 5;
// Objects handed to the main thread at a time, so that reading their texts stays a short slice.
constexpr size_t kBatchSize = 256;

AnnotationListModel::FilterSet bit(int tag)
{
    return AnnotationListModel::FilterSet(1) << tag;
}

// A stamp made by the highlighter carries "Highlight" as its subject or author.
bool isHighlightStamp(const RZPDFImprint &imprint)
{
    const auto *annotation = dynamic_cast<const RZPDFAnnotation *>(&imprint);
    const auto engine = annotation ? annotation->pdfAnnotation() : nullptr;
    return engine && (engine->subject() == u"Highlight"_s || engine->title() == u"Highlight"_s);
}

// Listed even without text: they show what they hold by their icon.
bool listedWithoutText(ImprintKind kind)
{
    return kind == ImprintKind::fileAttachment || kind == ImprintKind::sound || kind == ImprintKind::stroke;
}

} // namespace

const std::array<AnnotationListModel::Filter, 9> &AnnotationListModel::filters()
{
    static const std::array<Filter, 9> table{{
        {"showTexts", 1, true},
        {"showNotes", 2, true},
        {"showComments", 3, true},
        {"showCallouts", 9, true},
        {"showLinks", 4, false},
        {"showHighlights", kHighlightsTag, false},
        {"showAttachments", 6, true},
        {"showSounds", 7, true},
        {"showScribbles", 8, true},
    }};
    return table;
}

AnnotationListModel::FilterSet AnnotationListModel::defaultFilters()
{
    FilterSet shown = 0;
    for (const Filter &filter : filters())
        if (filter.shownByDefault)
            shown |= bit(filter.tag);
    return shown;
}

AnnotationListModel::FilterSet AnnotationListModel::allFilters()
{
    FilterSet shown = 0;
    for (const Filter &filter : filters())
        shown |= bit(filter.tag);
    return shown;
}

AnnotationListModel::FilterSet AnnotationListModel::afterChoosing(FilterSet shown, int tag)
{
    if (tag == kHideAllTag)
        return 0;
    if (tag == kShowAllTag)
        return allFilters();
    return (shown ^ bit(tag)) & allFilters();
}

AnnotationListModel::FilterSet AnnotationListModel::filtersFrom(const std::function<std::optional<bool>(const char *key)> &stored)
{
    FilterSet shown = 0;
    for (const Filter &filter : filters())
        if (stored(filter.key).value_or(filter.shownByDefault))
            shown |= bit(filter.tag);
    return shown;
}

std::optional<int> AnnotationListModel::filterTagOf(ImprintKind kind)
{
    switch (kind) {
    case ImprintKind::textBox:
        return 1;
    case ImprintKind::note:
    case ImprintKind::ink:
    case ImprintKind::annotationLine:
    case ImprintKind::polygon:
    case ImprintKind::shape:
    case ImprintKind::stamp:
        return 2;
    case ImprintKind::freeText:
        return 3;
    case ImprintKind::callout:
        return 9;
    case ImprintKind::link:
        return 4;
    case ImprintKind::markup:
    case ImprintKind::caret:
        return kHighlightsTag;
    case ImprintKind::fileAttachment:
        return 6;
    case ImprintKind::sound:
        return 7;
    case ImprintKind::scribble:
    case ImprintKind::stroke:
        return 8;
    default:
        return std::nullopt;
    }
}

AnnotationListModel::AnnotationListModel(const std::shared_ptr<RZPDFDocument> &document, FilterSet shown, QObject *parent)
    : QAbstractListModel(parent), m_document(document), m_shown(shown)
{
    m_worker.setMaxThreadCount(1);
    m_coalesce.setSingleShot(true);
    m_coalesce.setInterval(kCoalesceMs);
    connect(&m_coalesce, &QTimer::timeout, this, &AnnotationListModel::gather);
    if (document)
        connect(document.get(), &RZPDFDocument::pagesChanged, this, &AnnotationListModel::scheduleGathering);
}

AnnotationListModel::~AnnotationListModel()
{
    // The worker stops at its next object; what it already sent is dropped with the model.
    m_newest->store(0);
    m_worker.waitForDone();
}

void AnnotationListModel::setShownFilters(FilterSet shown)
{
    m_shown = shown;
    gather();
}

void AnnotationListModel::scheduleGathering()
{
    m_coalesce.start();
}

void AnnotationListModel::gather()
{
    m_coalesce.stop();
    beginResetModel();
    m_rows.clear();
    m_hidden = 0;
    m_newest->store(++m_generation);
    endResetModel();
    const auto document = m_document.lock();
    m_gathering = bool(document);
    if (!document) {
        Q_EMIT gatheringFinished(m_generation);
        return;
    }
    m_worker.start([document, generation = m_generation, shown = m_shown, newest = m_newest, model = this] {
        walk(document, generation, shown, newest, model);
    });
}

void AnnotationListModel::walk(const std::shared_ptr<RZPDFDocument> &document, quint64 generation, FilterSet shown,
                               const std::shared_ptr<std::atomic<quint64>> &newest, AnnotationListModel *model)
{
    const auto send = [&](qint64 page, std::vector<Found> found, qint64 hidden, bool done) {
        QMetaObject::invokeMethod(
            model,
            [model, generation, page, found = std::move(found), hidden, done]() mutable {
                model->receive(generation, page, std::move(found), hidden, done);
            },
            Qt::QueuedConnection);
    };
    const auto pages = document->pages();
    for (qint64 index = 0; index < pages.size(); ++index) {
        const auto &page = pages.at(index);
        if (!page->hasImprints())
            continue;
        const auto list = page->imprints();
        std::vector<Found> found;
        qint64 hidden = 0;
        for (const auto &imprint : *list) {
            if (newest->load() != generation)
                return;
            const std::optional<int> tag = imprint ? filterTagOf(imprint->kind()) : std::nullopt;
            if (!tag)
                continue;
            const bool shownKind = shown & bit(*tag);
            if (!shownKind || (imprint->kind() == ImprintKind::stamp && !(shown & bit(kHighlightsTag)) && isHighlightStamp(*imprint))) {
                ++hidden;
                continue;
            }
            std::optional<QString> covered;
            if (const auto *markup = dynamic_cast<const RZPDFAnnotationMarkup *>(imprint.get()))
                covered = markup->coveredText();
            found.push_back({imprint, std::move(covered)});
            if (found.size() == kBatchSize)
                send(index, std::exchange(found, {}), std::exchange(hidden, 0), false);
        }
        if (!found.empty() || hidden > 0)
            send(index, std::move(found), hidden, false);
    }
    send(-1, {}, 0, true);
}

void AnnotationListModel::receive(quint64 generation, qint64 page, std::vector<Found> found, qint64 hidden, bool done)
{
    if (generation != m_generation)
        return;
    m_hidden += hidden;
    std::vector<Row> rows;
    for (const Found &each : found) {
        const ImprintKind kind = each.imprint->kind();
        const auto *markup = dynamic_cast<const RZPDFAnnotationMarkup *>(each.imprint.get());
        QString text = markup && each.coveredText ? markup->listTextWith(*each.coveredText) : each.imprint->displayStringRep();
        if (text.isEmpty() && !listedWithoutText(kind))
            continue;
        Row row{page, kind, std::move(text), {}, {}, false, each.imprint};
        if (const auto *annotation = dynamic_cast<const RZPDFAnnotation *>(each.imprint.get()))
            if (const auto engine = annotation->pdfAnnotation()) {
                row.isAnnotation = true;
                row.author = engine->title();
                row.modified = engine->modified();
            }
        rows.push_back(std::move(row));
    }
    if (!rows.empty()) {
        const int first = int(m_rows.size());
        beginInsertRows({}, first, first + int(rows.size()) - 1);
        std::move(rows.begin(), rows.end(), std::back_inserter(m_rows));
        endInsertRows();
    } else if (hidden > 0) {
        // The summary counts the hidden objects.
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, 0);
    }
    if (done) {
        m_gathering = false;
        Q_EMIT gatheringFinished(generation);
    }
}

QString AnnotationListModel::summary() const
{
    const qint64 count = qint64(m_rows.size());
    QString text = count == 0 ? RZLocalizedString("PDFItemsSummaryZero")
                              : RZLocalizedString(count == 1 ? "PDFItemsSummarySingle" : "PDFItemsSummaryMultiple").arg(count);
    if (m_hidden > 0)
        text += RZLocalizedString(m_hidden == 1 ? "PDFItemsHiddenSingle" : "PDFItemsHiddenMultiple").arg(m_hidden);
    return text;
}

int AnnotationListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant AnnotationListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row &row = m_rows.at(size_t(index.row()));
    switch (role) {
    case Qt::DisplayRole:
        return QStringLiteral("Page %1\n%2").arg(row.page + 1).arg(row.text);
    case Qt::ToolTipRole:
        return row.isAnnotation ? QStringLiteral("%1\n%2").arg(row.author, QLocale().toString(row.modified, QLocale::ShortFormat))
                                : QVariant();
    case PageRole:
        return row.page;
    case TextRole:
        return row.text;
    case AuthorRole:
        return row.author;
    case ModifiedRole:
        return row.modified;
    case KindRole:
        return int(row.kind);
    default:
        return {};
    }
}

QString AnnotationListModel::copyText(const std::vector<const Row *> &rows)
{
    static const QRegularExpression whiteSpace(u"\\s+"_s);
    QStringList texts;
    for (const Row *row : rows)
        texts << QString(row->text).replace(whiteSpace, u" "_s);
    return texts.join(u"\n\n"_s);
}

bool AnnotationListModel::canCopy(const std::vector<const Row *> &rows)
{
    return std::any_of(rows.begin(), rows.end(), [](const Row *row) {
        switch (row->kind) {
        case ImprintKind::textBox:
        case ImprintKind::note:
        case ImprintKind::freeText:
        case ImprintKind::callout:
            return true;
        case ImprintKind::markup:
            return row->imprint && row->isAnnotation
                   && static_cast<const RZPDFAnnotation &>(*row->imprint).pdfAnnotation()->annotationType() == QBPDFAnnotationTypeHighlight;
        default:
            return false;
        }
    });
}

#include "moc_AnnotationListModel.cpp"
