#pragma once

#include <QString>
#include <QStringList>

// Where the versions of documents kept while their windows are open go: the file as opened
// ("Last Opened"), the file as last saved ("Last Saved") and the changes autosaved beside the
// file ("Autosaved"); a folder of this run of the program, held by a lock file, in the
// application's data folder. A run that ends with windows open (a crash, a kill) leaves its
// folder unlocked with the versions in it; the next run finds them there and offers them.
// Main thread.
class OpenedCopyFolder
{
public:
    // $XDG_DATA_HOME/Folvex/Last Opened
    static QString root();
    // This run's folder, made and locked on first use; empty when it cannot be made.
    static QString sessionFolder();
    // The versions in the folders of runs that ended with windows open; in each run's, the
    // changes autosaved first, then the files as opened, then as last saved.
    static QStringList leftOverCopies();
    // The user takes the left-over copies: they move out of their runs' folders into the
    // "Recovered" folder, where no run offers them again. Their new paths.
    static QStringList recover(const QStringList &copies);
    // The user does not want them: they and their runs' emptied folders go.
    static void discard(const QStringList &copies);
};
