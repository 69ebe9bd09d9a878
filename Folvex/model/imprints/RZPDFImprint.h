#pragma once

#include <QRectF>
#include <QString>
#include <memory>
#include <optional>

class QBPDFImprint;
class RZPDFPage;

// The application's editable page object: everything the user places on a page and can select,
// move, resize, rotate or delete. It wraps one engine object (a stored imprint, or an annotation,
// which the engine treats as one) and belongs to at most one page, which it references weakly.
//
// Main thread for editing; worker threads only read what the page hands them.
class RZPDFImprint : public std::enable_shared_from_this<RZPDFImprint>
{
public:
    RZPDFImprint() = default;
    virtual ~RZPDFImprint() = default;
    RZPDFImprint(const RZPDFImprint &) = delete;
    RZPDFImprint &operator=(const RZPDFImprint &) = delete;

    // The page object for an engine object a page reads back, of the kind its property
    // dictionary names (a plain object when it names none).
    static std::shared_ptr<RZPDFImprint> imprintWith(const std::shared_ptr<QBPDFImprint> &pdfImprint,
                                                     const std::shared_ptr<RZPDFPage> &page);

    // The class name as lists and scripts show it ("RZPDFImprint" for the base class).
    virtual QString className() const { return QStringLiteral("RZPDFImprint"); }

    std::shared_ptr<RZPDFPage> page() const { return m_page.lock(); }
    void setPage(const std::shared_ptr<RZPDFPage> &page) { m_page = page; }
    std::shared_ptr<QBPDFImprint> pdfImprint() const { return m_pdfImprint; }
    void setPdfImprint(const std::shared_ptr<QBPDFImprint> &pdfImprint) { m_pdfImprint = pdfImprint; }

    // The object's box and the area it covers when drawn, in imprint space (points from the
    // lower-left corner of the page's cropped media box).
    virtual QRectF bounds() const;
    virtual QRectF drawnBounds() const { return bounds(); }
    // -1 for flattened engine objects, else 0 or a kind's own layer.
    virtual qint32 layer() const;
    bool locked() const { return m_locked; }
    void setLocked(bool locked) { m_locked = locked; }
    // Non-zero while the page view drags the object or it is edited in place.
    qint32 dragType() const { return m_dragType; }
    void setDragType(qint32 dragType) { m_dragType = dragType; }

    // Form fields answer their field name; other objects none.
    virtual std::optional<QString> fieldName() const { return std::nullopt; }
    virtual void setFieldName(const QString &) { }

    // Hooks after insertion into and before removal from a page.
    virtual void postAddTo(RZPDFPage &) { }
    virtual void preRemoveFrom(RZPDFPage &) { }
    // Called on every object of a built list before the document is written.
    virtual void prepareToSave() { }
    // Whether the object may be drawn off the main thread.
    virtual bool canDrawInBackground() const { return true; }

protected:
    // Wraps `pdfImprint` on `page` (either may be absent).
    RZPDFImprint(const std::shared_ptr<QBPDFImprint> &pdfImprint, const std::shared_ptr<RZPDFPage> &page);

private:
    std::weak_ptr<RZPDFPage> m_page;
    std::shared_ptr<QBPDFImprint> m_pdfImprint;
    bool m_locked = false;
    qint32 m_dragType = 0;
};
