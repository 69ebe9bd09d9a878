#include "services/updates/QBUpdateController.h"

#include "moc_QBUpdateController.cpp"
