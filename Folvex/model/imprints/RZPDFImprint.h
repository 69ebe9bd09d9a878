#pragma once

#include "model/imprints/ImprintCapabilities.h"
#include "model/imprints/ImprintContent.h"
#include "model/imprints/ImprintGeometry.h"
#include "model/imprints/ImprintKind.h"
#include "model/imprints/ImprintStoredForm.h"
#include "model/imprints/RZControlPoints.h"
#include "model/imprints/RZImprintSnapshot.h"

#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <mutex>
#include <optional>

class QBPDFImprint;
class QPainter;
class RZImageRep;
class RZImprintPageLink;
class RZPDFPage;

// The application's editable page object: everything the user places on a page and can select,
// move, resize, rotate or delete. It wraps one engine object (a stored imprint, or an annotation,
// which the engine treats as one) and belongs to at most one page, which it references weakly.
// It is made of parts: its geometry (control points in imprint space, bounds, handles, hits),
// its capabilities (data), its stored form (what the engine object keeps of it) and its content
// (the one-page PDF it shows). Every change is written into the engine object at once and,
// unless held back (while being set up or dragged), the content is rendered again.
//
// Main thread for editing; worker threads read only snapshot() (search(), thumbnails).
class RZPDFImprint : public std::enable_shared_from_this<RZPDFImprint>
{
public:
    RZPDFImprint(const RZPDFImprint &) = delete;
    RZPDFImprint &operator=(const RZPDFImprint &) = delete;
    virtual ~RZPDFImprint() = default;

    // The page object for an engine object a page reads back, of the kind its property
    // dictionary names (a plain object when it names none, or a kind not registered).
    static std::shared_ptr<RZPDFImprint> imprintWith(const std::shared_ptr<QBPDFImprint> &pdfImprint,
                                                     const std::shared_ptr<RZImprintPageLink> &page);
    // A plain object showing `rep` at its own size, at the page's cropped media box origin.
    static std::shared_ptr<RZPDFImprint> imprintWithImageRep(const std::shared_ptr<const RZImageRep> &rep,
                                                             const std::shared_ptr<RZImprintPageLink> &page);
    // A copy of the same class, without page.
    std::shared_ptr<RZPDFImprint> copy() const;

    // The object's class, for the code that treats one class differently.
    virtual ImprintKind kind() const { return ImprintKind::picture; }
    // The class name as lists and scripts show it ("RZPDFImprint" for the base class).
    QString className() const;

    // The page as the layers above know it; none without one.
    std::shared_ptr<RZPDFPage> page() const;
    // What the object asks of its page; none without one.
    std::shared_ptr<RZImprintPageLink> pageLink() const { return m_page.lock(); }
    // Stores the page and ends initialisation; on a page, the engine object follows the points
    // and the content is rendered again.
    void setPage(const std::shared_ptr<RZImprintPageLink> &page);
    // Stores the page and holds re-rendering back until doneInitialization().
    void setPageWithoutRedraw(const std::shared_ptr<RZImprintPageLink> &page);
    std::shared_ptr<QBPDFImprint> pdfImprint() const { return m_pdfImprint; }

    // --- Parts ---
    // Where the object stands and how it changes shape.
    ImprintGeometry &geometry() const { return *m_geometry; }
    // What the engine object keeps of it: dictionary and flags.
    ImprintStoredForm &storedForm() const { return *m_storedForm; }
    // What it shows.
    ImprintContent &content() const { return *m_content; }
    const ImprintCapabilities &capabilities() const { return m_capabilities; }

    // --- Editing state ---
    // -1 for flattened engine objects, else 0.
    virtual qint32 layer() const;
    bool isBeingCreated() const { return m_beingCreated; }
    void setBeingCreated(bool beingCreated) { m_beingCreated = beingCreated; }
    // While set, changes are not rendered.
    bool beingInitialized() const { return m_beingInitialized; }
    void setBeingInitialized(bool beingInitialized) { m_beingInitialized = beingInitialized; }
    // Ends a batch of changes and renders once.
    void doneInitialization();
    // Non-zero while the page view drags the object or it is edited in place.
    qint32 dragType() const { return m_dragType; }
    void setDragType(qint32 dragType) { m_dragType = dragType; }
    // The file the object came from; a path naming no existing file is not taken.
    QString path() const { return m_path; }
    void setPath(const QString &path);

    // Form fields answer their field name; other objects none.
    virtual std::optional<QString> fieldName() const { return std::nullopt; }
    virtual void setFieldName(const QString &) { }

    // The engine turned the object's record in place with its page (an annotation's) by `turn`
    // (in imprint space): the object takes its points from the record as reading the page again
    // would and shows the appearance the engine turned; nothing is written back to the record
    // and nothing is drawn anew.
    virtual void takeTurnedRecord(const QTransform &turn);

    // Hooks after insertion into and before removal from a page.
    virtual void postAddTo(RZImprintPageLink &) { }
    virtual void preRemoveFrom(RZImprintPageLink &) { }

    // --- Drawing: recorded into the published snapshot, played back by the render layer ---
    // Renders the content for `frame` (held back while initialising or dragged).
    virtual void rerenderInRect(const QRectF &frame);
    // Records what the object shows: its content stretched over its bounds (at the colour's
    // alpha for plain pictures).
    virtual void draw(RZImprintDrawing &drawing) const;
    // The outline stroked around the selected object; none here.
    virtual std::optional<QPainterPath> selectionOutlinePath() const { return std::nullopt; }
    // The selection look at `zoom` in imprint space: the outline in translucent blue, then on
    // every control point a white handle 5 screen units wide framed in the painter's pen colour.
    virtual void drawSelection(QPainter &painter, float zoom) const
    {
        drawSelectionWithPoints(painter, zoom, geometry().controlPoints());
    }

    // --- Reading from other threads ---
    // The last published state. Any thread.
    std::shared_ptr<const RZImprintSnapshot> snapshot() const;
    // Where `text` occurs in the object's text, ignoring case: location and the text per hit;
    // none without a hit. Any thread.
    struct SearchHit
    {
        qsizetype location;
        QString text;
    };
    std::optional<QList<SearchHit>> search(const QString &text) const;
    virtual QString displayStringRep() const { return {}; }
    virtual QString searchStringRep() const { return {}; }
    // Reading order: higher on the page first, then left to right (-1, 0, 1).
    int locationCompare(const RZPDFImprint &other) const;
    // Called on every object of a built list before the document is written.
    virtual void prepareToSave() { }
    // Installs a drawing of the content still being made elsewhere, so that what reads the
    // content reads what the object shows; nothing for objects that draw at once.
    virtual void finishDrawing() const { }

protected:
    // Wraps `pdfImprint` on `page` (either may be absent): points from the stored dictionary or
    // the engine rectangle, colour and lock from the dictionary.
    RZPDFImprint(const std::shared_ptr<QBPDFImprint> &pdfImprint, const std::shared_ptr<RZImprintPageLink> &page);
    void initWith(const std::shared_ptr<QBPDFImprint> &pdfImprint, const std::shared_ptr<RZImprintPageLink> &page);
    // The points a reading of the engine object gives: its rectangle's, for the classes whose
    // record holds no points of their own.
    virtual RZControlPoints pointsOfRecord() const { return m_geometry->basePointsFromPDFImprint(); }
    // A new object of this class (copy()).
    virtual std::shared_ptr<RZPDFImprint> newInstance(const std::shared_ptr<QBPDFImprint> &pdfImprint) const;
    // The dictionary a re-render stores; subclasses add their keys.
    virtual QVariantMap storedDictionary() const;
    // A class whose shape is not its points' box puts its own geometry in when it is made;
    // the points stay.
    void setGeometry(std::unique_ptr<ImprintGeometry> geometry);
    // What a subclass fills in when it is made.
    ImprintCapabilities &capabilitiesToFill() { return m_capabilities; }
    bool renderingHeldBack() const { return m_beingInitialized || m_dragType != 0; }
    // Debug text.
    QString description() const;
    // Publishes what the object now draws and says, on the thread that makes or edits it.
    void publishSnapshot();
    // The selection look with handles on `points`.
    void drawSelectionWithPoints(QPainter &painter, float zoom, const RZControlPoints &points) const;
    // Tells the page the object now covers its drawn bounds instead of `previous`.
    void reportChange(const QRectF &previous);

private:
    friend class ImprintGeometry;
    friend class ImprintContent;

    // Publishes what the object draws where it now stands, its text as last published.
    void publishPlacement();
    void publish(const QString &searchText);

    std::unique_ptr<ImprintGeometry> m_geometry;
    std::unique_ptr<ImprintStoredForm> m_storedForm;
    std::unique_ptr<ImprintContent> m_content;
    ImprintCapabilities m_capabilities;
    bool m_beingCreated = false;
    bool m_beingInitialized = true;
    qint32 m_dragType = 0;
    std::weak_ptr<RZImprintPageLink> m_page;
    std::shared_ptr<QBPDFImprint> m_pdfImprint;
    QString m_path;

    mutable std::mutex m_snapshotMutex;
    std::shared_ptr<const RZImprintSnapshot> m_snapshot;
};
