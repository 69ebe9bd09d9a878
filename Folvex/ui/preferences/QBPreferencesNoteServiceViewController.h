#pragma once

#include "ui/preferences/QBPreferencesViewController.h"

class UserDefaults;

// Note Service: where Save to Note Service… sends documents (the service's web address and user
// store) and the application key and secret the service gave for Folvex. The command stays off
// until all four are set.
class QBPreferencesNoteServiceViewController : public QBPreferencesViewController
{
    Q_OBJECT
public:
    explicit QBPreferencesNoteServiceViewController(UserDefaults &defaults, QWidget *parent = nullptr);
};
