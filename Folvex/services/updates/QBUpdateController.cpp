#include "services/updates/QBUpdateController.h"

void QBUpdateController::getPrefs()
{
    Q_EMIT prefsNotification({{u"checkUpdates"_s, false}, {u"checkInterval"_s, 0.0}, {u"sendProfile"_s, false}});
}
