/*
 * Builds the library and stamp stores, then the panel model over both.
 */
#include "HeadlessLibrary.h"

#include "StampLoading.h"

#include "platform/ApplicationInfo.h"
#include "platform/UserDefaults.h"
#include "services/settings/QBPreferencesManager.h"

HeadlessLibrary::HeadlessLibrary(bool withStamps)
    : library(LibraryStore::configuredFolder(UserDefaults::standard())), stamps(StampStore::defaultFolder()),
      model(library, stamps, ApplicationInfo::bundledDataPath())
{
    // The title has to be set before the stamps are loaded, as they carry it.
    stamps.setTitle(QBPreferencesManager::sharedManager().nameToAddToAnnotation());
    if (withStamps)
        loadStampsAndWait(stamps);
}
