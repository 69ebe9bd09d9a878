/*
 * Builds the one announcer on the first call and returns that same object afterwards.
 */
#include "ui/pageview/NotificationCenter.h"

NotificationCenter &NotificationCenter::shared()
{
    static NotificationCenter center;
    return center;
}
