#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMimeData>
#include <QString>
#include <functional>
#include <optional>
#include <memory>

class RZPDFImprint;

// What Copy of page objects offers: the marker that the application's copy buffer holds them
// ("RZPDFImprints", always empty), the objects drawn together as PDF, PNG and TIFF, and for one
// text box its text as RTF, HTML and plain text, and text and box size together ("RZPDFText"),
// which another running copy of the program pastes as a text box of that size. The types are declared at once; nothing is
// drawn until a program asks for a type, and each drawing is kept for the next request.
// The drawing comes from the caller, so this stays free of any renderer. Main thread.
class ClipboardPayload : public QMimeData
{
public:
    using Items = QList<std::shared_ptr<RZPDFImprint>>;
    struct Renderer
    {
        std::function<QByteArray(const Items &)> pdf;
        std::function<QImage(const Items &)> image;
    };

    static inline const QString imprintsType = QStringLiteral("RZPDFImprints");
    static inline const QString pdfType = QStringLiteral("application/pdf");
    static inline const QString rtfType = QStringLiteral("text/rtf");
    static inline const QString textImprintType = QStringLiteral("RZPDFText");

    ClipboardPayload(Items items, Renderer renderer);

    QStringList formats() const override;
    bool hasFormat(const QString &type) const override { return formats().contains(type); }
    // How many times the objects were drawn (PDF or image), for checking laziness.
    int renderCount() const { return m_renders; }

protected:
    QVariant retrieveData(const QString &type, QMetaType preferred) const override;

private:
    const QImage &image() const;
    QByteArray textOf(const QString &type) const;

    Items m_items;
    Renderer m_renderer;
    mutable std::optional<QByteArray> m_pdf;
    mutable std::optional<QImage> m_image;
    mutable int m_renders = 0;
};
