#pragma once

#include "model/document/PermissionsModel.h"

#include <QWidget>
#include <map>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RZPDFDocument;

// The security category of the properties panel: the encryption scheme, the owner password
// (entered to unlock the pane, added, changed or removed), and the eight permissions as check
// boxes or presets, usable once the owner password is entered. Main thread.
class SecurityView : public QWidget
{
    Q_OBJECT
public:
    explicit SecurityView(QWidget *parent = nullptr);

    void setDocument(const std::shared_ptr<RZPDFDocument> &document);

Q_SIGNALS:
    // The owner password opened the document further: its information may read differently.
    void documentUnlocked();

private:
    void refresh();
    bool ownerPasswordEntered() const;
    void ownerPasswordEntered(const QString &password);
    void presetsDidChange(int index);
    void permissionDidChange(PermissionsModel::Permission permission, bool allowed);
    void addChangeOwnerPassword();
    void setOwnerPassword(const QString &password);

    std::weak_ptr<RZPDFDocument> m_document;
    QLineEdit *m_ownerPassword;
    QPushButton *m_addChange;
    QComboBox *m_presets;
    std::map<PermissionsModel::Permission, QCheckBox *> m_boxes;
    QLabel *m_encryption;
};
