#pragma once

#include "services/noteexport/NoteServiceProtocol.h"

#include <QString>
#include <vector>

// The notebooks as the save panel offers them: sorted by name, with the notebook chosen last
// from the panel preselected, else the service's default one. Any thread.
struct NotebookChoice
{
    std::vector<NoteServiceProtocol::Notebook> notebooks;
    // Index into `notebooks`, or -1 when neither matches.
    int selected = -1;

    static NotebookChoice offered(std::vector<NoteServiceProtocol::Notebook> notebooks, const QString &defaultGuid,
                                  const QString &lastSelectedGuid);
    // The notebook named `name` (the first of that name), or -1.
    int indexOfName(const QString &name) const;
};
