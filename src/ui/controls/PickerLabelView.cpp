/*
 * Builds a menu face from a private ChoiceBox and a title label stacked in a zero-margin column.
 * The box paints the current selection, elided, inside a rounded box with a soft shadow, and the
 * title label sits under it. setTitle and setSelection store the text and call refresh(), which
 * pushes both texts into their widgets and recolours the title. The appearance hook also calls
 * refresh(). The box reads the static boxColor() each time it paints, so its fill always matches
 * the appearance in force.
 */
#include "ui/controls/PickerLabelView.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <utility>

#include "core/Fonts.h"
#include "core/Theme.h"
#include "ui/effects/SoftShadow.h"
#include "ui/view/Appearance.h"
#include "ui/text/PlainLabel.h"

namespace {

// The rounded box with the choice centred in it.
class ChoiceBox : public QWidget {
public:
    explicit ChoiceBox(QWidget* parent) : QWidget(parent)
    {
        // The fixed 40 px height keeps the box level with the generator's other controls, whatever
        // the font.
        setFixedHeight(static_cast<int>(identityControlHeight));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFont(styleFont(TextStyle::Caption, QFont::Bold));
    }

    void setText(const QString& text)
    {
        m_text = text;
        update();
    }

    QSize sizeHint() const override
    {
        // The hint adds 24 px to the text width while painting elides at width − 16, so text shown
        // at its hint size stays whole: a 100 px choice gives a 124 px hint and 108 px of room.
        return {fontMetrics().horizontalAdvance(m_text) + 24, static_cast<int>(identityControlHeight)};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), identityControlCornerRadius, identityControlCornerRadius);
        p.fillPath(box, PickerLabelView::boxColor());
        p.setPen(systemColors().label.resolved());
        // This leaves 8 px on each side: a 60 px box gives the text 44 px before it ends in an
        // ellipsis.
        const QString shown = fontMetrics().elidedText(m_text, Qt::ElideRight, width() - 16);
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, shown);
    }

private:
    QString m_text;
};

}  // namespace

PickerLabelView::PickerLabelView(QString title, QString selection, QWidget* parent)
    : QWidget(parent), m_title(std::move(title)), m_selection(std::move(selection))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    m_box = new ChoiceBox(this);
    // The shadow's corner radius matches the box so both outlines agree. The 4 px radius is halved
    // to a blur deviation of 2 px, drawn 6 px lower at 10% black.
    view::dropShadow(m_box, Qt::black, 4, QSizeF(0, 6), 0.1f, identityControlCornerRadius);
    layout->addWidget(m_box);

    m_titleLabel = new PlainLabel(this);
    m_titleLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_titleLabel->setFont(styleFont(TextStyle::Caption));
    m_titleLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(m_titleLabel);

    view::followAppearance(this, [this] { refresh(); });
    // Fills the box and the title at construction; the callback above repeats this whenever the
    // appearance changes.
    refresh();
}

void PickerLabelView::setTitle(const QString& title)
{
    m_title = title;
    refresh();
}

void PickerLabelView::setSelection(const QString& selection)
{
    m_selection = selection;
    refresh();
}

QColor PickerLabelView::boxColor()
{
    // Any appearance other than light gets the dark label colour at 10% opacity.
    if (appearance() == Appearance::Light)
        return themeColors().cardColor.light;
    return withOpacity(systemColors().label.dark, 0.1);
}

QRect PickerLabelView::boxGeometry() const
{
    return m_box->geometry();
}

void PickerLabelView::refresh()
{
    // The cast holds because m_box is always the ChoiceBox made in the constructor.
    static_cast<ChoiceBox*>(m_box)->setText(m_selection);
    m_titleLabel->setText(m_title);
    view::setTextColor(m_titleLabel, withOpacity(systemColors().label.resolved(), 0.8));
    m_box->update();
}
