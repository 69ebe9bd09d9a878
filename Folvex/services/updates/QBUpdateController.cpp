#include "services/updates/QBUpdateController.h"

#include <QBPDFKit/support/NotificationCenter.h>

QBUpdateController::QBUpdateController()
    : m_getPrefsObservation(qbpdf::NotificationCenter::defaultCenter().addObserver(
          QBUpdateControllerGetPrefsNotification, nullptr, [this](const qbpdf::Notification &) { getPrefs(); }))
{
}

QBUpdateController::~QBUpdateController()
{
    qbpdf::NotificationCenter::defaultCenter().removeObserver(m_getPrefsObservation);
}

void QBUpdateController::getPrefs()
{
    qbpdf::NotificationCenter::defaultCenter().post(
        QBUpdateControllerPrefsNotification, {},
        {{u"checkUpdates"_s, false}, {u"checkInterval"_s, 0.0}, {u"sendProfile"_s, false}});
}
