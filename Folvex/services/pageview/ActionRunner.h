#pragma once

#include <QString>
#include <functional>
#include <memory>

class QBPDFAction;
class RZPDFDocument;
class RZPDFImprint;

// Runs the actions a page object starts (a button let go, say): Hide hides or shows its targets,
// a named "Print" asks for the print panel, SubmitForm is handed on for the object, JavaScript
// runs through the form script bridge; every other kind does nothing here, but the actions
// chained after any of them (Next) still run. A chain that loops or fans out runs each action
// once, at most 64 actions and 32 deep. Main thread.
class ActionRunner
{
public:
    static constexpr int kMaxActions = 64;
    static constexpr int kMaxDepth = 32;

    // Where the actions that leave the document go.
    struct Host
    {
        std::function<void(const QString &script)> runScript;
        std::function<void()> print;
        std::function<void(const std::shared_ptr<RZPDFImprint> &object)> submit;
        // Page objects were hidden or shown.
        std::function<void()> redraw;
    };
    // One line per action run ("ran Hide") and per target ("hidden NAME", "shown NAME").
    using Report = std::function<void(const QString &line)>;

    ActionRunner(RZPDFDocument &document, Host host, Report report = {});

    void perform(const std::shared_ptr<QBPDFAction> &action, const std::shared_ptr<RZPDFImprint> &object);
    // The action's targets (T: an annotation's reference or a field's full name, or an array of
    // them) take the Hidden flag (H, true without it); targets that resolve to nothing are skipped.
    void performHide(const QBPDFAction &action);

private:
    void runOne(const QBPDFAction &action, const std::shared_ptr<RZPDFImprint> &object);
    void say(const QString &line) const;

    RZPDFDocument &m_document;
    Host m_host;
    Report m_report;
};
