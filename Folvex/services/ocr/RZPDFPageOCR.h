#pragma once

#include "services/ocr/OCRZone.h"
#include "services/ocr/RZPDFTavrelWrapper.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <functional>
#include <memory>
#include <optional>

class QPainter;
class RZPDFPage;

// A page's OCR state and the operations over it: the layout zones of its page image (tables
// with their cells, from which a selection is copied as table text) and the rotation and skew
// the service detected.
//
// Main thread: every operation, and every read and write of the state. Replies are parsed on
// the wrapper's reply thread into new values that are swapped in on the main thread, so readers
// never meet a list being rebuilt; of two zone replies, the one to the later request wins.
// Zone analysis runs when a caller asks for it (before table text is needed), not after every
// page render.
class RZPDFPageOCR : public std::enable_shared_from_this<RZPDFPageOCR>
{
public:
    static std::shared_ptr<RZPDFPageOCR> forPage(const std::shared_ptr<RZPDFPage> &page,
                                                 RZPDFTavrelWrapper wrapper = RZPDFTavrelWrapper::shared());

    std::shared_ptr<RZPDFPage> page() const { return m_page.lock(); }
    const QList<OCRZone> &ocrZones() const { return m_ocrZones; }
    void setOcrZones(const QList<OCRZone> &zones) { m_ocrZones = zones; }
    std::optional<double> skew() const { return m_skew; }
    // The rotate-and-deskew command clears it after deskewing.
    void setSkew(std::optional<double> skew) { m_skew = skew; }
    std::optional<quint32> rotation() const { return m_rotation; }
    // Called on the main thread after new zones were swapped in (the page view redraws).
    void setZonesChanged(std::function<void()> changed) { m_zonesChanged = std::move(changed); }

    // Sends the page image to the zone analysis; a null image asks nothing.
    void processZones(const QImage &pageImage);
    // The table zones, in order; whether there is one; the first that holds `rect` whole.
    QList<OCRZone> tableZones() const;
    bool containsTableZones() const;
    std::optional<OCRZone> tableZone(const QRectF &rect) const;
    // The text of the table cells under `rect` (page coordinates): cells in tab-separated rows,
    // each row ending in CR LF and filled with tabs to the widest row. None when no table zone
    // holds the rect or the page has no text lines.
    std::optional<QString> tableText(const QRectF &rect) const;
    // Puts tableText on the clipboard as text/plain and text/tab-separated-values; false, the
    // clipboard untouched, when there is none. Needs a QGuiApplication.
    bool copyTableText(const QRectF &rect) const;
    // Sends the page image to the rotation and skew detection; `completion` gets the page on
    // the main thread once the answer is stored. A null image asks nothing.
    void detectRotationAndSkew(const QImage &pageImage, std::function<void(std::shared_ptr<RZPDFPage>)> completion);
    // Draws the zones in page coordinates (diagnostics only).
    void overlayProcessZones(QPainter &painter) const;

private:
    RZPDFPageOCR(const std::shared_ptr<RZPDFPage> &page, RZPDFTavrelWrapper wrapper);
    // Runs `step` on the main thread while this object exists.
    void onMainThread(std::function<void(RZPDFPageOCR &)> step);

    std::weak_ptr<RZPDFPage> m_page;
    RZPDFTavrelWrapper m_wrapper;
    QList<OCRZone> m_ocrZones;
    std::optional<double> m_skew;
    std::optional<quint32> m_rotation;
    std::function<void()> m_zonesChanged;
    quint64 m_zoneRequests = 0;
    quint64 m_appliedZoneRequest = 0;
};
