#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

using namespace Qt::StringLiterals;

class QBPDFDestination;
class UserDefaults;

// The application's bookkeeping of documents that come and go, without windows: which files the
// Open dialog offers, the recent documents, the destinations waiting for a linked file's window,
// and whether the Open dialog may show now. Main thread.
class DocumentController
{
public:
    static constexpr qsizetype kMaxRecentDocuments = 10;
    static inline const QString recentDocumentsKey = u"recentDocuments"_s;

    explicit DocumentController(UserDefaults &defaults);

    // The Open dialog's name filters: the documents Folvex reads (PDF, the images Qt reads but
    // Encapsulated PostScript, word-processor and XML files) first, then any file, since a PDF
    // is known by its content whatever its name.
    static QStringList openNameFilters();
    // Every type of file that opens, in one sentence for the command line's help: PDF, the
    // pictures Qt reads but Encapsulated PostScript, and the text and word-processor types
    // that the import reads. Needs the application object (for the picture plug-ins).
    static QString openableFileTypes();
    // The suffixes of the pictures Qt reads, but Encapsulated PostScript.
    static QStringList imageSuffixes();

    // Newest first, at most kMaxRecentDocuments, each path once.
    QStringList recentDocuments() const;
    void noteNewRecentDocument(const QString &path);
    void clearRecentDocuments();

    // What to do with a file a link in a document points to.
    enum class LinkedFile {
        missing,  // nothing there: a beep
        openHere, // a PDF this program reads: opened here, at the recorded destination
        notPDF,   // anything else, which a document may be using to launch a program: refused
    };
    // Records the destination for the path's window when the file is a PDF this program reads:
    // its name ends in "pdf" and it starts as a PDF does.
    LinkedFile openPDFAtPath(const QString &path, const std::shared_ptr<QBPDFDestination> &destination);
    // The destination recorded for the path, taken out; none when there is none.
    std::shared_ptr<QBPDFDestination> destinationToOpenDocumentAtPath(const QString &path);

    // A document is being reopened as the user left it: the next Open dialog request is answered
    // with cancel.
    void reopenDocumentRequested() { m_reopenDocumentRequested = true; }
    // Whether an Open dialog request may show the dialog: not before the application has
    // finished launching while the preference says no, and not right after a reopen (the
    // request then clears the reopen flag).
    bool mayShowOpenPanel(bool fullyLaunched, bool showOpenFileOnLaunch);

private:
    UserDefaults &m_defaults;
    QHash<QString, std::shared_ptr<QBPDFDestination>> m_destinationsToOpenForDocuments;
    bool m_reopenDocumentRequested = false;
};
