#pragma once

#include "model/pages/PageRange.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

// The sheet in which the user chooses the pages an operation affects: all pages, the pages
// selected in the sidebar, or a from–to range, each optionally only the even or odd pages. It
// shows how many pages that is and allows Apply only when there are some. It also carries an
// opacity and a rotation pop-up that its caller reads. Ends with 1 for Apply, 0 for Cancel.
class RZPageRangeViewController : public QDialog
{
    Q_OBJECT
public:
    RZPageRangeViewController(int pageCount, const QList<int> &selectedPagesInSidebar, QWidget *parent = nullptr);

    // Zero-based indexes of the chosen pages, in document order.
    QList<int> selectedPages() const;
    ApplySelection apply() const { return m_apply; }
    PageRange range() const { return m_range; }

    // Clamps the page fields, reads the controls and shows the count.
    void recomputeAffectedPages();
    void applyPressed();
    void cancelPressed();

    QRadioButton *allButton() const { return m_allButton; }
    QRadioButton *selectionButton() const { return m_selectionButton; }
    QRadioButton *fromButton() const { return m_fromButton; }
    QSpinBox *fromPageField() const { return m_fromPage; }
    QSpinBox *toPageField() const { return m_toPage; }
    QComboBox *applyToPopUpButton() const { return m_applyTo; }
    QComboBox *opacityPopUpButton() const { return m_opacity; }
    QComboBox *rotationPopupButton() const { return m_rotation; }
    QLabel *pagesAffectedTextField() const { return m_pagesAffected; }
    QPushButton *applyButton() const { return m_applyButton; }

private:
    void updateState();

    const int m_pageCount;
    const QList<int> m_selectedPagesInSidebar;
    ApplySelection m_apply = ApplySelection::allPages;
    PageRange m_range = PageRange::all();
    QRadioButton *m_allButton = nullptr;
    QRadioButton *m_selectionButton = nullptr;
    QRadioButton *m_fromButton = nullptr;
    QSpinBox *m_fromPage = nullptr;
    QSpinBox *m_toPage = nullptr;
    QComboBox *m_applyTo = nullptr;
    QComboBox *m_opacity = nullptr;
    QComboBox *m_rotation = nullptr;
    QLabel *m_pagesAffected = nullptr;
    QPushButton *m_applyButton = nullptr;
};
