/*
 * Builds the popup around a SignaturePad, keeps its tools in step with the pad's ink model and
 * delivers one outcome. Colour and width choices go straight to the model; the width is also
 * stored in the user defaults and restored by the constructor. Cancel, Apply and Sign meet in
 * finish(), which hides the popup before it calls the completion. Hiding drops the stored
 * completion, so the caller has to set one again for each showing.
 */
#include "ui/signature/SignaturePadSheet.h"

#include "model/signature/InkModel.h"
#include "platform/UserDefaults.h"
#include "ui/signature/SignaturePad.h"
#include "ui/style/SimpleColorButton.h"

#include <QHBoxLayout>
#include <QHash>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kWidthKey = u"RZSignatureWidthPopUpButtonWidth"_s;

// A 36 × 14 pt picture of a line 1.5 × `width` thick, made once per width.
QIcon widthIcon(int width)
{
    static QHash<int, QIcon> cache;
    if (const auto found = cache.constFind(width); found != cache.constEnd())
        return *found;
    QPixmap picture(72, 28);
    picture.setDevicePixelRatio(2);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QPen(Qt::black, 1.5 * width, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(0, 7), QPointF(36, 7));
    painter.end();
    return cache.insert(width, QIcon(picture)).value();
}

} // namespace

SignaturePadSheet::SignaturePadSheet(UserDefaults &defaults, QWidget *parent)
    : QWidget(parent, Qt::Popup)
    , m_defaults(defaults)
    , m_pad(new SignaturePad(this))
    , m_color(new SimpleColorButton(
          defaults, [this](const std::optional<QColor> &color) { m_pad->ink().setColor(color); }, this))
    , m_width(new QToolButton(this))
    , m_apply(new QPushButton(tr("Apply"), this))
    , m_sign(new QPushButton(tr("Sign…"), this))
{
    auto *menu = new QMenu(m_width);
    for (int tag = 1; tag <= 5; ++tag) {
        QAction *item = menu->addAction(widthIcon(tag), QString(), this, [this, tag] { chooseWidth(tag); });
        // showWidth() finds the item to check by this number.
        item->setData(tag);
        item->setCheckable(true);
    }
    m_width->setMenu(menu);
    m_width->setPopupMode(QToolButton::InstantPopup);
    m_width->setIconSize(QSize(36, 14));
    m_width->setToolTip(tr("Ink width"));
    m_pad->ink().setColor(m_color->fillColor());
    // Goes through showWidth() and not chooseWidth(), so restoring the stored width does not write
    // it back.
    showWidth(InkModel::storedWidth(defaults.objectForKey(kWidthKey)));

    auto *clear = new QPushButton(tr("Clear"), this);
    auto *cancelButton = new QPushButton(tr("Cancel"), this);
    connect(clear, &QPushButton::clicked, this, [this] { m_pad->ink().clear(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { finish(cancel); });
    connect(m_apply, &QPushButton::clicked, this, [this] { finish(apply); });
    connect(m_sign, &QPushButton::clicked, this, [this] { finish(sign); });
    m_apply->setDefault(true);
    const auto follow = [this](bool has) {
        m_apply->setEnabled(has);
        m_sign->setEnabled(has);
    };
    connect(&m_pad->ink(), &InkModel::hasSignatureChanged, this, follow);
    // The signal tells of changes only, so the buttons' starting state is set by hand.
    follow(m_pad->ink().hasSignature());

    auto *tools = new QHBoxLayout;
    tools->addWidget(m_color);
    tools->addWidget(m_width);
    tools->addStretch();
    tools->addWidget(clear);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    buttons->addWidget(m_sign);
    buttons->addWidget(m_apply);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pad);
    layout->addLayout(tools);
    layout->addLayout(buttons);
}

double SignaturePadSheet::strokeWidth() const
{
    return m_pad->ink().strokeWidth();
}

void SignaturePadSheet::setDrawing(const QByteArray &drawing)
{
    if (drawing.isEmpty())
        m_pad->ink().clear();
    else
        m_pad->ink().setPictureData(drawing);
    // Replacing one picture by another leaves hasSignature() as it was, so the repaint does not
    // rely on the model's signal.
    m_pad->update();
}

void SignaturePadSheet::chooseWidth(int tag)
{
    m_defaults.setObject(kWidthKey, tag);
    showWidth(tag);
}

void SignaturePadSheet::showWidth(double width)
{
    m_pad->ink().setStrokeWidth(width);
    // The icon uses the whole part of the width, so 2.5 shows the line for 2; the checked item
    // comes from widthTag() instead.
    m_width->setIcon(widthIcon(int(width)));
    const int tag = InkModel::widthTag(width);
    // The items share no action group, and a click toggles the clicked item's own mark. Setting
    // them all clears the old mark and restores one that was chosen a second time.
    for (QAction *item : m_width->menu()->actions())
        item->setChecked(item->data().toInt() == tag);
}

void SignaturePadSheet::finish(int outcome)
{
    // Taken first: the callback may show another sheet, and hiding drops the callback.
    const Completion completion = std::exchange(m_completion, {});
    const QByteArray signature = outcome == cancel ? QByteArray() : m_pad->ink().signatureData();
    hide();
    // Called last, with the popup already hidden. It is empty if no completion was set for this
    // showing.
    if (completion)
        completion(outcome, signature);
}

void SignaturePadSheet::hideEvent(QHideEvent *event)
{
    // A popup also closes on Escape or a click outside, without passing through finish(). Dropping
    // the completion here keeps a later showing from calling one meant for this one.
    m_completion = {};
    QWidget::hideEvent(event);
}
