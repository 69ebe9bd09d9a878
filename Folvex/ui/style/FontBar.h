#pragma once

#include "model/commands/FontController.h"
#include "model/style/FontBarModel.h"
#include "model/style/FontMenuData.h"

#include <QMenu>
#include <QPointer>
#include <QThreadPool>
#include <QToolBar>
#include <optional>

class MouseDispatch;
class ObjectEditCommands;
class QButtonGroup;
class QComboBox;
class QLabel;

class QToolButton;

// The font bar, a toolbar row of the document window: the name of the font of the text being
// edited or of the selected text boxes, a button with the menu of every installed family, the
// size, bold, italic, underline and alignment. Changes go to the editor or the selected boxes
// through the font controller. The menu's data is gathered off the main thread, the menu built
// from it on the main thread in small portions. Main thread.
class FontBar : public QToolBar
{
    Q_OBJECT
public:
    // Families placed into the menu per turn of the event loop.
    static constexpr int menuPortion = 40;

    // `session` answers the open text editor's session, as the font controller takes it.
    FontBar(MouseDispatch &dispatch, ObjectEditCommands &commands, std::function<TextEditSession *()> session,
            const QFont &defaultFont, QWidget *parent = nullptr);
    // Waits for the menu's data: gathering it reads the font database, which goes with the
    // application.
    ~FontBar() override;

    // The bar's font, read at the first call or show.
    const FontBarModel &model();
    QComboBox *sizeBox() const { return m_size; }
    QToolButton *boldButton() const { return m_bold; }
    QToolButton *italicButton() const { return m_italic; }
    QToolButton *underlineButton() const { return m_underline; }
    QButtonGroup *alignmentGroup() const { return m_alignment; }
    QLabel *nameField() const { return m_name; }
    // The font menu; none until it is built.
    QMenu *fontMenu() const { return m_menuReady ? m_menu.data() : nullptr; }

    // Shows the font, underline and alignment of the text worked on.
    void refresh();
    // Applies a face of the menu at the size in the box (12 when it holds none).
    void fontSelected(const QString &family, const QString &face);

Q_SIGNALS:
    void fontMenuReady();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void reflectStartFont();
    void populateFontMenu();
    void addMenuPortion(QList<FontMenuData::Family> families, qsizetype from);
    void showModel();
    void fontButtonPressed();
    void sizeChanged();
    void alignmentPressed(int segment);
    void applyFont(const QFont &font);
    QToolButton *addToggle(const QString &title, const QString &toolTip);

    FontController m_controller;
    FontBarModel m_model;
    QLabel *m_name;
    QToolButton *m_fontButton;
    QComboBox *m_size;
    QToolButton *m_bold;
    QToolButton *m_italic;
    QToolButton *m_underline;
    QButtonGroup *m_alignment;
    QPointer<QMenu> m_menu;
    bool m_menuReady = false;
    QThreadPool m_menuGathering;
    // The window's default font until the bar is first shown.
    std::optional<QFont> m_startFont;
};
