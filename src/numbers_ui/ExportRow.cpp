/*
 * Builds a sideways-scrolling row of capsule chips after a dimmed label and sizes the row to
 * exactly one chip's height, or to zero when there are no exports. setExports rebuilds the chips
 * only when the list of texts differs. It connects each chip to exportTapped with the shared copy
 * view model and resizes the fixed-size content so the scroll area can scroll it. refresh
 * recolours the label and runs again whenever the appearance changes.
 */
#include "numbers_ui/ExportRow.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include "core/Fonts.h"
#include "core/Theme.h"
#include "numbers_ui/CardFrame.h"
#include "numbers_ui/MessageRows.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/view/Appearance.h"
#include "ui/accessibility/Focus.h"
#include "ui/text/PlainLabel.h"

namespace {

QFont chipFont()
{
    return styleFont(TextStyle::Caption2);
}

int chipHeight()
{
    // With a caption font 14 high, a chip is 14 + 2 × 4 = 22. rowHeight uses the same value, so
    // the row matches its chips exactly.
    return QFontMetrics(chipFont()).height() + 2 * ExportChip::kVerticalPadding;
}

}  // namespace

ExportChip::ExportChip(QString text, QWidget* parent) : CardButton(parent), m_text(std::move(text))
{
    // The accessibility hint follows what a tap will do with this text.
    a11y::name(this, m_text, exportOpensAsLink(m_text) ? tr("Opens the link") : tr("Copies the text"));
    // The text never changes after construction, so the chip is fixed at its hint and the layout
    // cannot stretch or squeeze it.
    setFixedSize(sizeHint());
}

QSize ExportChip::sizeHint() const
{
    const int textWidth = QFontMetrics(chipFont()).horizontalAdvance(m_text);
    return {textWidth + 2 * kHorizontalPadding, chipHeight()};
}

void ExportChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // Pressed feedback dims the whole chip, text included.
    if (isDown())
        p.setOpacity(0.6);
    const QRectF box(rect());
    const QLinearGradient gradient = mainGradient(box.topLeft(), box.topRight());
    QPainterPath capsule;
    // A radius of half the height gives fully round ends.
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    p.fillPath(capsule, gradient);
    p.setPen(Qt::white);
    p.setFont(chipFont());
    p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, m_text);
    a11y::paintFocusRing(p, this, box, box.height() / 2, themeColors().accentColor.resolved());
}

ExportRow::ExportRow(CopyViewModel* copyVM, QWidget* parent) : SidewaysScrollArea(parent), m_copyVM(copyVM)
{
    // Together with SetFixedSize below, the content keeps its natural width, so chips that do not
    // fit scroll instead of shrinking.
    setWidgetResizable(false);
    setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_content = new QWidget;
    m_content->setAutoFillBackground(false);
    m_row = new QHBoxLayout(m_content);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(8);
    m_row->setSizeConstraint(QLayout::SetFixedSize);
    m_label = new PlainLabel(kLabel);
    m_label->setFont(chipFont());
    m_row->addWidget(m_label);
    setWidget(m_content);
    m_content->setAutoFillBackground(false);  // the scroll area turns it on
    a11y::name(this, tr("Exported"));

    // The row starts with no height and hidden content until setExports receives texts.
    setFixedHeight(0);
    m_content->hide();
    refresh();
    view::followAppearance(this, [this] { refresh(); });
}

void ExportRow::setExports(const QStringList& exports)
{
    // An equal list returns early, so the chips and the scroll position stay as they are.
    if (exports == m_exports)
        return;
    m_exports = exports;
    for (ExportChip* chip : std::as_const(m_chips))
        delete chip;
    m_chips.clear();
    for (const QString& text : m_exports) {
        auto* chip = new ExportChip(text, m_content);
        // The text is captured by value. m_copyVM is read at tap time, so a view model destroyed
        // since then reaches exportTapped as null.
        connect(chip, &QAbstractButton::clicked, this, [this, text] { exportTapped(text, m_copyVM); });
        m_row->addWidget(chip);
        m_chips.append(chip);
    }
    const bool any = !m_exports.isEmpty();
    m_content->setVisible(any);
    // The content must take its new size before the row height is set and the scroll resets to the
    // first chip.
    m_content->adjustSize();
    setFixedHeight(rowHeight());
    horizontalScrollBar()->setValue(0);
}

int ExportRow::rowHeight() const
{
    return m_exports.isEmpty() ? 0 : chipHeight();
}

void ExportRow::refresh()
{
    view::setTextColor(m_label, withOpacity(themeColors().labelColor.resolved(), 0.4));
}

QSize ExportRow::sizeHint() const
{
    return {m_content->sizeHint().width(), rowHeight()};
}
