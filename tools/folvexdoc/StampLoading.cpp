/*
 * Turns the store's asynchronous stamp loading into a blocking call, with two minutes as the upper
 * limit.
 */
#include "StampLoading.h"

#include "model/library/StampStore.h"

#include <QEventLoop>
#include <QTimer>

void loadStampsAndWait(StampStore &store)
{
    QEventLoop loop;
    QObject::connect(&store, &StampStore::stampsDidUpdate, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    store.loadStamps();
    loop.exec();
}
