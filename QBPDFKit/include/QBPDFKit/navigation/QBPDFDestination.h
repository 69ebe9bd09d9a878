#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/objects/QBPDFObjectTypes.h>

#include <QRectF>
#include <QString>
#include <QUrl>
#include <memory>

class QBPDFPage;

// Where a link goes: read from a dictionary holding "Dest" (an explicit or named destination)
// or an "A" action (a link annotation, an outline item, an action). Retargeting rewrites that
// same dictionary in place, so the link or outline item holding it changes with it.
//
// Addresses and paths are kept as text only: the engine never opens, fetches or launches them.
// Main thread, like the objects that hold destinations.
using QBPDFDestinationType = quint8;
inline constexpr QBPDFDestinationType QBPDFDestinationTypeUnknown = 0;
inline constexpr QBPDFDestinationType QBPDFDestinationTypePage = 1;
inline constexpr QBPDFDestinationType QBPDFDestinationTypeURL = 2;
inline constexpr QBPDFDestinationType QBPDFDestinationTypeRemotePage = 3;
inline constexpr QBPDFDestinationType QBPDFDestinationTypeLaunch = 4;

// Fit modes, numbered as the destination array names them.
using QBPDFFitMode = quint32;
inline constexpr QBPDFFitMode QBPDFFitModeXYZ = 1;
inline constexpr QBPDFFitMode QBPDFFitModeFit = 2;
inline constexpr QBPDFFitMode QBPDFFitModeFitH = 3;
inline constexpr QBPDFFitMode QBPDFFitModeFitV = 4;
inline constexpr QBPDFFitMode QBPDFFitModeFitR = 5;
inline constexpr QBPDFFitMode QBPDFFitModeFitB = 6;
inline constexpr QBPDFFitMode QBPDFFitModeFitBH = 7;
inline constexpr QBPDFFitMode QBPDFFitModeFitBV = 8;

class QBPDFKIT_EXPORT QBPDFDestination
{
public:
    // Reads the destination of `dictionary` ("Dest", else its "A" action) for `document`.
    // A failure while reading is logged and leaves the type unknown. Never throws.
    static std::shared_ptr<QBPDFDestination> destinationWithDictionary(
        const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFDocument> &document);
    // A new unknown destination: five null operands and an empty dictionary.
    QBPDFDestination();
    // A destination read again from the same dictionary object and document.
    std::shared_ptr<QBPDFDestination> copy() const;

    // The two readers: a destination value (array, name, string, reference or dictionary
    // holding "D"), local or in another file; and the action under "A" of a dictionary.
    void configureDestTypePage(const QBPDFObjectPtr &value, bool gotoR);
    void configureDestTypeOther(const std::shared_ptr<QBPDFObjectDictionary> &dictionary);
    // Sets URL and relativePath from a file specification (string or dictionary).
    void configureFileSpec(const QBPDFObjectPtr &fileSpec);

    // [page reference, /fit name, operands …] of a page destination; none without a page.
    std::shared_ptr<QBPDFObjectArray> pageDestination() const;

    // Retargeting. setPage: "Dest" becomes [page /XYZ left top null] at the top left corner of
    // the page's visible box ("A" removed); none removes both.
    void setPage(const std::shared_ptr<QBPDFPage> &page);
    // The action becomes a URI action to `url` (an existing "A" keeps its other entries).
    void setURL(const QString &url);
    // The action becomes a GoToR to page `pageNumber` (0-based) of the file at `path`.
    void setFileURL(const QUrl &fileURL, const QString &path, qint64 pageNumber);
    // Operands of an XYZ view of the rectangle; the dictionary is not changed.
    void setBounds(const QRectF &bounds);
    // Points the destination array at `page` (a named destination keeps its name).
    void replaceToLocalPage(const std::shared_ptr<QBPDFPage> &page);

    QString description() const;

    std::shared_ptr<QBPDFObjectDictionary> destDict() const { return m_destDict; }
    void setDestDict(const std::shared_ptr<QBPDFObjectDictionary> &dictionary) { m_destDict = dictionary; }
    std::shared_ptr<QBPDFDocument> document() const { return m_document.lock(); }
    void setDocument(const std::shared_ptr<QBPDFDocument> &document) { m_document = document; }
    QBPDFDestinationType type() const { return m_type; }
    QBPDFFitMode fit() const { return m_fit; }
    void setFit(QBPDFFitMode fit) { m_fit = fit; }
    std::shared_ptr<QBPDFPage> page() const { return m_page.lock(); }
    QString URL() const { return m_URL; }
    QString relativePath() const { return m_relativePath; }
    void setRelativePath(const QString &path) { m_relativePath = path; }
    qint64 fileDestinationPageNumber() const { return m_fileDestinationPageNumber; }
    void setFileDestinationPageNumber(qint64 number) { m_fileDestinationPageNumber = number; }

    // The operands as read (numbers or null objects) and their values (0 for null).
    QBPDFObjectPtr topObj() const { return m_topObj; }
    QBPDFObjectPtr leftObj() const { return m_leftObj; }
    QBPDFObjectPtr bottomObj() const { return m_bottomObj; }
    QBPDFObjectPtr rightObj() const { return m_rightObj; }
    QBPDFObjectPtr zoomObj() const { return m_zoomObj; }
    void setTopObj(const QBPDFObjectPtr &object) { m_topObj = object; }
    void setLeftObj(const QBPDFObjectPtr &object) { m_leftObj = object; }
    void setBottomObj(const QBPDFObjectPtr &object) { m_bottomObj = object; }
    void setRightObj(const QBPDFObjectPtr &object) { m_rightObj = object; }
    void setZoomObj(const QBPDFObjectPtr &object) { m_zoomObj = object; }
    double top() const { return valueOf(m_topObj); }
    double left() const { return valueOf(m_leftObj); }
    double bottom() const { return valueOf(m_bottomObj); }
    double right() const { return valueOf(m_rightObj); }
    double zoom() const { return valueOf(m_zoomObj); }
    // (left, bottom, right − left, top − bottom).
    QRectF bounds() const;

private:
    static double valueOf(const QBPDFObjectPtr &operand);
    void readDictionary();
    // The destination value with named destinations and "D" dictionaries looked through.
    QBPDFObjectPtr explicitDestination(const QBPDFObjectPtr &value) const;
    void readTargetPage(const std::shared_ptr<QBPDFObjectArray> &array, bool gotoR);
    void readFitAndOperands(const QBPDFArrayList &elements);
    // The array that replaceToLocalPage rewrites: "Dest", else "D" of "A".
    std::shared_ptr<QBPDFObjectArray> storedDestinationArray() const;

    QBPDFDestinationType m_type = QBPDFDestinationTypeUnknown;
    QBPDFFitMode m_fit = 0;
    std::shared_ptr<QBPDFObjectDictionary> m_destDict;
    std::weak_ptr<QBPDFDocument> m_document;
    QBPDFObjectPtr m_topObj;
    QBPDFObjectPtr m_leftObj;
    QBPDFObjectPtr m_bottomObj;
    QBPDFObjectPtr m_rightObj;
    QBPDFObjectPtr m_zoomObj;
    std::weak_ptr<QBPDFPage> m_page;
    QString m_URL;
    QString m_relativePath;
    qint64 m_fileDestinationPageNumber = 0;
};
