#pragma once

#include "model/library/LibraryPanelModel.h"
#include "model/library/LibraryStore.h"
#include "model/library/StampStore.h"

// The user's library and stamps as the library panel holds them; stamps carry the author name
// of the settings, and are rendered (waited for) when `withStamps`.
struct HeadlessLibrary
{
    explicit HeadlessLibrary(bool withStamps);

    LibraryStore library;
    StampStore stamps;
    LibraryPanelModel model;
};
