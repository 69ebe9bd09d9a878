#pragma once

#include "model/imprints/ImprintKind.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QThreadPool>
#include <QTimer>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class RZPDFDocument;
class RZPDFImprint;

// The annotations pane's list: page by page, the notes, markup, drawings and text boxes that
// carry text or a drawing, less the kinds the filters hide. One worker walks the pages, sorts
// out the kinds and reads the text under markups (it lays out page text); the other texts are
// read on the main thread as its results arrive (a note being edited is a live text document
// there), and the rows are appended page after page. Each
// gathering has a generation number: a newer one stops the older at its next object, and
// results of an older generation are dropped. Document changes are coalesced over
// kCoalesceMs. Widget-free; main thread.
class AnnotationListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    static constexpr int kCoalesceMs = 100;
    // A filter: its user default, its menu tag and whether it shows its kinds by default.
    struct Filter
    {
        const char *key;
        int tag;
        bool shownByDefault;
    };
    static constexpr int kHideAllTag = 100;
    static constexpr int kShowAllTag = 101;
    static const std::array<Filter, 9> &filters();
    // A set of filter tags, as bits (1 << tag).
    using FilterSet = quint32;
    static FilterSet defaultFilters();
    static FilterSet allFilters();
    // The filters after choosing a filter menu item: hide all, show all, or one filter toggled.
    static FilterSet afterChoosing(FilterSet shown, int tag);
    // The filters the user defaults hold (each filter's key; its default when not stored).
    static FilterSet filtersFrom(const std::function<std::optional<bool>(const char *key)> &stored);
    // The filter tag of an object kind; none for kinds never listed.
    static std::optional<int> filterTagOf(ImprintKind kind);

    struct Row
    {
        qint64 page = 0;
        ImprintKind kind = ImprintKind::picture;
        QString text;
        QString author;
        QDateTime modified;
        bool isAnnotation = false;
        std::shared_ptr<RZPDFImprint> imprint;
    };
    enum Role { PageRole = Qt::UserRole + 1, TextRole, AuthorRole, ModifiedRole, KindRole };

    // Nothing is gathered until asked for (gather, a filter change or a document change).
    explicit AnnotationListModel(const std::shared_ptr<RZPDFDocument> &document, FilterSet shown = defaultFilters(),
                                 QObject *parent = nullptr);
    ~AnnotationListModel() override;

    FilterSet shownFilters() const { return m_shown; }
    // Gathers again with the new filters.
    void setShownFilters(FilterSet shown);
    // A gathering kCoalesceMs after the last call.
    void scheduleGathering();
    // Starts a gathering now; the rows of the one under way are dropped.
    void gather();
    bool isGathering() const { return m_gathering; }
    quint64 generation() const { return m_generation; }
    qint64 hiddenCount() const { return m_hidden; }
    // "N items", with the hidden count when the filters hid any.
    QString summary() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    const Row &row(int index) const { return m_rows.at(size_t(index)); }

    // The rows' texts, white space runs made one space, an empty line between rows.
    static QString copyText(const std::vector<const Row *> &rows);
    // Text boxes, sticky notes, free text (and callouts) and highlights have text to copy.
    static bool canCopy(const std::vector<const Row *> &rows);

Q_SIGNALS:
    // The gathering of that generation has visited every page.
    void gatheringFinished(quint64 generation);

private:
    struct Found;
    // The worker's results of one page, or its end (`done`); main thread.
    void receive(quint64 generation, qint64 page, std::vector<Found> found, qint64 hidden, bool done);
    static void walk(const std::shared_ptr<RZPDFDocument> &document, quint64 generation, FilterSet shown,
                     const std::shared_ptr<std::atomic<quint64>> &newest, AnnotationListModel *model);

    std::weak_ptr<RZPDFDocument> m_document;
    FilterSet m_shown;
    std::vector<Row> m_rows;
    qint64 m_hidden = 0;
    quint64 m_generation = 0;
    bool m_gathering = false;
    std::shared_ptr<std::atomic<quint64>> m_newest = std::make_shared<std::atomic<quint64>>(0);
    QTimer m_coalesce;
    QThreadPool m_worker;
};
