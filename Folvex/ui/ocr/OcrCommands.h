#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

class DocumentWindow;
class OcrProgressSheet;
class OcrRun;
class QBPreferencesManager;
class RZPDFPage;
class QMenu;
class QMessageBox;
class UserDefaults;

// The Edit menu's text recognition of a document window: on the page shown or on every page,
// with the progress sheet and Cancel, and the failure alert. One per document window, its
// child. Main thread.
class OcrCommands : public QObject
{
    Q_OBJECT
public:
    // The window's commands, made on first use.
    static OcrCommands &of(DocumentWindow &window);
    // The items, or disabled titles without a document.
    static void addToMenu(QMenu *menu, DocumentWindow *window);
    // The Forms menu's Detect Form Fields.
    static void addFormItems(QMenu *menu, DocumentWindow *window);

    // Starts a run over the pages (none when the document may not be changed); `done` gets
    // whether it succeeded once it has ended, and a run with `done` shows no failure alert.
    void recognize(const QList<qsizetype> &pages, std::function<void(bool)> done = {});
    void recognizePage();
    // A text selection starts on the page: a page already judged a scan without text is
    // recognised at once (true: no selection). A page not judged yet is judged off the main
    // thread while the selection goes on, and recognised once the answer says it is a scan.
    bool recognizeInsteadOfSelecting(qsizetype index);
    void recognizeDocument();
    // Turns the input lines and check boxes the helper finds on every page into form fields.
    void detectFormFields();
    // Takes the recognised text layer off the page shown, or off every page, as one undo step.
    void removeLayerFromPage();
    void removeLayerFromDocument();
    bool isRunning() const { return m_run; }
    // The window shows its document: offers to recognise it when it looks like a scan without
    // text, it is not locked and the preference asks for the offer. The look is taken off the
    // main thread; the offer comes later, through the event loop.
    void documentShown(const QBPreferencesManager &preferences);
    // The offer while it is up (tests answer it).
    QMessageBox *offer() const { return m_offer; }

private:
    explicit OcrCommands(DocumentWindow &window);
    qsizetype shownPage() const;
    void start(const QList<qsizetype> &pages, bool detectFields, std::function<void(bool)> done);
    void finish(std::function<void(bool)> done);
    void removeLayer(const QList<qsizetype> &pages, bool wholeDocument);
    void showOffer(UserDefaults &defaults);

    DocumentWindow &m_window;
    OcrRun *m_run = nullptr;
    OcrProgressSheet *m_sheet = nullptr;
    QPointer<QMessageBox> m_offer;
    bool m_checkingScan = false;
    // Pages being judged for a text selection, so that more presses meanwhile ask nothing more.
    QSet<const RZPDFPage *> m_judging;
};
