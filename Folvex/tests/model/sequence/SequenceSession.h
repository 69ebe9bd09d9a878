#pragma once

#include "SequenceChecks.h"
#include "SequenceScript.h"

#include "model/document/SavePlan.h"
#include "model/document/SaveReport.h"

#include <QString>
#include <memory>
#include <optional>

class AutosaveScheduler;
class FakePageView;
class MouseDispatch;
class ObjectEditCommands;
class RZPDFDocument;

// A file the tester opens and the password that opens it (empty for none). A hostile file is
// compared, once everything is undone, with the document as first written, not with its own
// bytes, which other readers repair otherwise than the engine.
struct SequenceFile
{
    QString name;
    QString path;
    QString password;
    bool hostile = false;
};

// Why a sequence failed: the step (from 0; the script's length for the checks after undoing
// everything), the check that did not hold and what it saw.
struct SequenceFailure
{
    qsizetype step = 0;
    QString check;
    QString detail;

    QString text(const SequenceScript &script) const;
};

// One document worked on as the user would: opened from a copy of the file in a folder of its
// own, edited through the page view's commands (a page view without a screen), saved, undone,
// reverted and reopened, with the checks after every step.
class SequenceSession
{
public:
    SequenceSession(const SequenceFile &file, const QString &folder);
    ~SequenceSession();
    SequenceSession(const SequenceSession &) = delete;
    SequenceSession &operator=(const SequenceSession &) = delete;

    // Runs the steps, then undoes everything and compares with the file as last read. None
    // when every check held.
    std::optional<SequenceFailure> run(const SequenceScript &script);

    // --- What the commands reach ---
    std::shared_ptr<RZPDFDocument> document() const { return m_document; }
    FakePageView &view() const { return *m_view; }
    MouseDispatch &dispatch() const { return *m_dispatch; }
    ObjectEditCommands &objects() const { return *m_objects; }
    // A one-page PDF to insert.
    QString pageFile() const { return m_pageFile; }
    // Saves the document as its own file (a Save, an autosave in place, or a Save As over it
    // with `plan`'s security, after which the file opens with `password`), then checks the file.
    bool save(SaveOperation operation, const SavePlan &plan = {}, const std::optional<QString> &password = {});
    bool revert();
    // Closes the document, saving first when closing asks, and opens its file again.
    bool reopen();

private:
    void open();
    // What undoing everything must give back: the file as read now.
    void keepOriginal();
    // The file as read or written is what the model now holds.
    void fileMatchesModel();
    void runStep(const SequenceStep &step);
    // An autosave's write, waited for.
    void writeInBackground();
    void undoEverything();

    QString m_folder;
    bool m_hostile;
    QString m_path;
    QString m_password;
    // The file as last read, to compare with once everything is undone.
    QString m_originalPath;
    QString m_originalPassword;
    QString m_pageFile;
    std::shared_ptr<RZPDFDocument> m_document;
    std::unique_ptr<FakePageView> m_view;
    std::unique_ptr<MouseDispatch> m_dispatch;
    std::unique_ptr<ObjectEditCommands> m_objects;
    std::unique_ptr<AutosaveScheduler> m_closing;
    // The model as the file holds it, and whether nothing happened since it was read or written.
    ModelState m_fileState;
    bool m_untouched = true;
};
