/*
 * Orders the notebooks for display, marks the one to preselect and finds one by its name.
 */
#include "services/noteexport/NotebookChoice.h"

#include <algorithm>

NotebookChoice NotebookChoice::offered(std::vector<NoteServiceProtocol::Notebook> notebooks, const QString &defaultGuid,
                                       const QString &lastSelectedGuid)
{
    // Sorting comes first because `selected` is an index into the sorted list; notebooks of equal
    // name keep the order they came in.
    std::stable_sort(notebooks.begin(), notebooks.end(),
                     [](const auto &a, const auto &b) { return a.name.localeAwareCompare(b.name) < 0; });
    const QString wanted = lastSelectedGuid.isEmpty() ? defaultGuid : lastSelectedGuid;
    NotebookChoice choice{std::move(notebooks)};
    for (int index = 0; index < int(choice.notebooks.size()); ++index) {
        // An empty `wanted` must not match a notebook whose guid is empty too.
        if (!wanted.isEmpty() && choice.notebooks[index].guid == wanted)
            choice.selected = index;
    }
    return choice;
}

int NotebookChoice::indexOfName(const QString &name) const
{
    for (int index = 0; index < int(notebooks.size()); ++index) {
        if (notebooks[index].name == name)
            return index;
    }
    return -1;
}
