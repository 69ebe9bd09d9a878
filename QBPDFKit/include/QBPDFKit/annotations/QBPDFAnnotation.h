#pragma once

#include <QBPDFKit/support/QBPDFKitExport.h>

#include <QBPDFKit/annotations/QBPDFAnnotationType.h>
#include <QBPDFKit/graphics/QBPDFColor.h>
#include <QBPDFKit/objects/QBPDFObjectTypes.h>
#include <QBPDFKit/page/QBPDFImprint.h>

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <memory>
#include <optional>

class QBPDFAction;
class QBPDFAdditionalActions;
class QBPDFAnnotationPopup;
class QBPDFPage;

// One PDF annotation over its dictionary: every accessor reads and writes the dictionary in
// place, so the page's list, the form and the writer see each change at once. Subclasses read
// and write the entries of their own subtype; an annotation of a kind without a class of its
// own is read through this class and keeps its dictionary whole.
//
// Texts of the dictionary (contents, titles, addresses, scripts, file names) are kept as data:
// nothing here opens, fetches or runs them. Main thread (the thread that owns the document).
//
// An annotation is the second kind of page object (imprintType 2): its place and size are its
// "Rect", its matrix that of its appearance, and the imprint's document is the one-page PDF the
// application drew it into.
class QBPDFKIT_EXPORT QBPDFAnnotation : public QBPDFImprint, public std::enable_shared_from_this<QBPDFAnnotation>
{
public:
    // Annotation flag bits of "F", 1-based.
    static constexpr int kFlagHidden = 2;
    static constexpr int kFlagPrint = 3;
    static constexpr int kFlagNoView = 6;
    static constexpr int kFlagReadOnly = 7;
    static constexpr int kFlagLocked = 8;

    // An annotation of `dictionary` on `page`, read as this class.
    static std::shared_ptr<QBPDFAnnotation> annotationWithDictionary(
        const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const std::shared_ptr<QBPDFPage> &page);
    virtual ~QBPDFAnnotation();
    QBPDFAnnotation(const QBPDFAnnotation &) = delete;
    QBPDFAnnotation &operator=(const QBPDFAnnotation &) = delete;

    // Takes `dictionary` (the document's own object for a numbered one), reads the rectangle,
    // the additional actions and the action. Subclasses read their own keys after this.
    virtual void setAnnotDict(const std::shared_ptr<QBPDFObjectDictionary> &dictionary);
    std::shared_ptr<QBPDFObjectDictionary> annotDict() const { return m_annotDict; }
    std::shared_ptr<QBPDFObjectDictionary> oldDict() const { return m_oldDict; }
    void setOldDict(const std::shared_ptr<QBPDFObjectDictionary> &dictionary) { m_oldDict = dictionary; }
    // The object number of the dictionary when it was set (0 for a new, direct one).
    quint32 originalObjectNumber() const { return m_originalObjectNumber; }
    std::shared_ptr<QBPDFPage> page() const { return m_page.lock(); }
    // Stores the page and writes "P" as a reference to its dictionary.
    void setPage(const std::shared_ptr<QBPDFPage> &page);
    // The document the annotation's dictionary belongs to (else its page's).
    std::shared_ptr<QBPDFDocument> pdfDocument() const;
    // A new annotation of the same class over a direct copy of the dictionary, on the same page.
    virtual std::shared_ptr<QBPDFAnnotation> copy() const;

    // Geometry. The rectangle of "Rect", normalised (a reversed one is written back
    // normalised); the empty rectangle at the origin when "Rect" is not 4 numbers.
    QRectF dictionaryRect();
    // Store the value and write "Rect" as [x y x+width y+height].
    void setLocation(QPointF location) override;
    void setSize(QSizeF size) override;
    // The transform of the normal appearance stream ("Matrix" of 6 numbers), else the identity.
    QTransform matrix() const override;
    // The record was turned in place with its page ("Rect", the points and the appearances'
    // matrices): place and size follow "Rect" again, and the points the kind read are read
    // again. The appearances stay as they are.
    virtual void takeTurnedRecord();

    // Type.
    QString annotationTypeName() const;
    virtual QBPDFAnnotationType annotationType() const;
    // Annotations are the second kind of page object (application page objects are 1).
    quint8 imprintType() const override { return 2; }

    // Flags: bit numbers from 1.
    void setFlag(int bit, bool value);
    bool testFlag(int bit) const;
    bool flagPrint() const override { return testFlag(kFlagPrint); }
    void setFlagPrint(bool print) { setFlag(kFlagPrint, print); }
    bool isHidden() const { return testFlag(kFlagHidden); }
    bool isNoView() const { return testFlag(kFlagNoView); }
    bool readOnly() const { return testFlag(kFlagReadOnly); }
    bool isLocked() const { return testFlag(kFlagLocked); }

    // Widget rotation ("R" of "MK").
    quint32 rotation() const;
    bool hasRotation() const;
    void setRotation(quint32 rotation);

    // What the subtype carries; each guards its accessors below.
    virtual bool supportsColor() const { return false; }
    virtual bool supportsFillColor() const { return false; }
    virtual bool supportsModified() const { return false; }
    virtual bool supportsName() const { return false; }
    virtual bool supportsSubject() const { return false; }
    virtual bool supportsTitle() const { return false; }
    virtual bool supportsContents() const { return false; }

    // Texts. Without support they answer the empty string (and the current date); with
    // support and no entry a null string (and the current date). Setters without support do
    // nothing; a null text given to setContents removes "Contents".
    QDateTime modified() const;
    void setModified(const QDateTime &date);
    QString name() const;
    void setName(const QString &name);
    QString subject() const;
    void setSubject(const QString &subject);
    QString title() const;
    void setTitle(const QString &title);
    virtual QString contents() const;
    virtual void setContents(const QString &contents);

    // Colours. color: "C" at the opacity "CA" (black when "C" is unreadable); defaultColor
    // without support. setColor writes "C" and, for an alpha strictly between 0 and 1, "CA";
    // none removes "C". fillColor: "IC" likewise (none without "IC" and "CA").
    QBPDFColor color() const;
    void setColor(const std::optional<QBPDFColor> &color);
    std::optional<QBPDFColor> fillColor() const;
    void setFillColor(const std::optional<QBPDFColor> &color);
    virtual QBPDFColor defaultColor() const { return QBPDFColor::blackColor(); }

    // The pop-up window annotation. setPopup writes "Popup" (none removes it); the pop-up's
    // own "Parent" is the pop-up's business.
    std::shared_ptr<QBPDFAnnotationPopup> popup() const { return m_popup; }
    virtual void setPopup(const std::shared_ptr<QBPDFAnnotationPopup> &popup);
    // The pop-up, made first when there is none: closed, printing, not zooming or turning.
    std::shared_ptr<QBPDFAnnotationPopup> createDefaultPopupWithRect(const QRectF &rect);
    // "title\n\ncontents" while the pop-up exists and is closed; a null string otherwise.
    virtual QString tooltip() const;

    // Actions: "A", and the additional actions of "AA" (inherited along the field parents).
    std::shared_ptr<QBPDFAction> action() const { return m_action; }
    std::shared_ptr<QBPDFAdditionalActions> additionalActions() const { return m_additionalActions; }
    // "A", else the mouse-up trigger of "AA".
    std::shared_ptr<QBPDFAction> mouseUpAction() const;

    // Appearance. An appearance dictionary set here is used instead of "AP".
    std::shared_ptr<QBPDFObjectDictionary> appearance() const { return m_appearance; }
    void setAppearance(const std::shared_ptr<QBPDFObjectDictionary> &appearance) { m_appearance = appearance; }
    // document(): the one-page PDF the application drew the annotation into; page 1 becomes
    // the appearance of the kinds that lift it (markup, free text, callout).
    // Removes "AP" from `entries` (the caller's copy of the dictionary, written back after) and
    // drops the cached appearance PDF.
    virtual void resetAppearance(QBPDFDictionaryMap &entries);
    // The appearance of `state` ("N", "D", …; "AS" picks among states) as one-page PDF bytes
    // whose media box is the form's BBox; cached per appearance until resetAppearance. Empty when there is
    // none, it is no stream, its box is empty or it draws nothing. A form widget without "AP"
    // gets a look made from its value and "DA", for display only (neither cached nor written).
    QByteArray pdfDataForAppearance(const QString &state);
    // A copy of an object tree: streams, dictionaries and arrays copied, each indirect object
    // once (`objectNumbers` holds the numbers copied, so loops end). The copies are direct and
    // bound to no document. `page` is handed on only.
    static QBPDFObjectPtr copyResourcesFor(const QBPDFObjectPtr &object, const std::shared_ptr<QBPDFPage> &page,
                                           QSet<quint32> &objectNumbers);

protected:
    QBPDFAnnotation();
    // A one-page PDF of `mediaBox` whose page draws the stream's content with a copy of its
    // resources; empty when the box is empty, the stream draws nothing or the PDF cannot be made.
    static QByteArray onePagePDFOfAppearance(const std::shared_ptr<QBPDFObjectStream> &stream, const QRectF &mediaBox);
    // Creation in two steps, so that the subclass's setAnnotDict runs.
    template<typename T>
    static std::shared_ptr<T> make(const std::shared_ptr<QBPDFObjectDictionary> &dictionary,
                                   const std::shared_ptr<QBPDFPage> &page)
    {
        std::shared_ptr<T> annotation(new T);
        annotation->initWithDictionary(dictionary, page);
        return annotation;
    }
    void initWithDictionary(const std::shared_ptr<QBPDFObjectDictionary> &dictionary,
                            const std::shared_ptr<QBPDFPage> &page);
    // An empty object of the receiver's class, for copy().
    virtual std::shared_ptr<QBPDFAnnotation> newInstance() const;
    std::shared_ptr<QBPDFImprint> copyImprint() const override { return copy(); }
    // A text entry when supported (null when absent), else the empty string.
    QString textEntry(const QString &key, bool supported) const;
    void setTextEntry(const QString &key, const QString &text, bool supported);
    void writeRect();
    // Forgets the appearance PDF made by pdfDataForAppearance ("AP" stays).
    void dropCachedAppearancePDF() { m_appearancePDFData.clear(); }

private:
    std::optional<QBPDFColor> colorOf(const QString &key) const;
    void writeColor(const QString &key, const std::optional<QBPDFColor> &color);
    // The stream of the normal appearance ("N", or its state named by "AS").
    std::shared_ptr<QBPDFObjectStream> normalAppearanceStream() const;
    std::shared_ptr<QBPDFObjectDictionary> appearanceDictionary() const;

    std::weak_ptr<QBPDFPage> m_page;
    std::shared_ptr<QBPDFObjectDictionary> m_annotDict;
    std::shared_ptr<QBPDFObjectDictionary> m_oldDict;
    std::shared_ptr<QBPDFObjectDictionary> m_appearance;
    std::shared_ptr<QBPDFAnnotationPopup> m_popup;
    // The appearance PDFs made, by appearance name (and sub-state); only names the "AP"
    // dictionary has, so a handful at most.
    QHash<QString, QByteArray> m_appearancePDFData;
    quint32 m_originalObjectNumber = 0;
    std::shared_ptr<QBPDFAdditionalActions> m_additionalActions;
    std::shared_ptr<QBPDFAction> m_action;
};
