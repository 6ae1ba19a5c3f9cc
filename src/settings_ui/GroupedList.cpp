/*
 * Builds grouped settings lists: a section stacks an optional capitalised header over a card, and
 * the card's vertical layout takes rows through addRow. Tappable rows and switch rows share one
 * painter for the symbol and title, each passing the room its trailing control needs so the title
 * is elided before reaching it. The card paints its own rounded background and a hairline between
 * each pair of visible rows, so hiding a row also drops its line. Colours are resolved at paint
 * time, and the widgets repaint when the appearance changes.
 */
#include "settings_ui/GroupedList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/Fonts.h"
#include "core/Theme.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/assets/Assets.h"
#include "ui/view/Geometry.h"
#include "ui/view/Appearance.h"
#include "ui/accessibility/Focus.h"
#include "ui/text/PlainLabel.h"
#include "ui/controls/ToggleSwitch.h"

namespace {

constexpr int kSidePadding = 16;
constexpr int kSymbolToTitle = 14;
constexpr QSize kChevronSize{8, 13};

// The symbol and the title, from the leading edge; returns where the title ends.
void paintSymbolAndTitle(QPainter& p, const QWidget* row, const QString& symbol, const QString& title, int trailing)
{
    // The symbol is rendered at a pixel ratio of at least 2, so on a 1x screen it is drawn down
    // from a sharper pixmap.
    const qreal dpr = std::max<qreal>(view::pixelRatio(p), 2);
    const int side = SettingsRow::kSymbolSide;
    const QRect symbolBox(kSidePadding, (row->height() - side) / 2, side, side);
    const QPixmap glyph = assets::symbol(symbol, themeColors().accentColor.resolved(), symbolBox.size(), dpr);
    if (!glyph.isNull())
        p.drawPixmap(symbolBox, glyph);
    // QRect::right() is left + width - 1, hence the + 1; with a padding of 16 and a symbol side S,
    // the title starts at 30 + S.
    const int left = symbolBox.right() + 1 + kSymbolToTitle;
    // The title box stops where the trailing room begins and is clamped at zero width for very
    // narrow rows.
    const QRect titleBox(left, 0, std::max(0, row->width() - left - trailing), row->height());
    p.setPen(themeColors().labelColor.resolved());
    p.setFont(styleFont(TextStyle::Body));
    p.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               p.fontMetrics().elidedText(title, Qt::ElideRight, titleBox.width()));
}

// The card the rows stand on, with the hairlines between the rows that show.
class SectionCard : public QWidget {
public:
    // The card needs a repaint when the appearance changes because its colours are resolved while
    // painting.
    explicit SectionCard(QWidget* parent) : QWidget(parent) { view::followAppearance(this, [this] { update(); }); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), SettingsSection::kCornerRadius, SettingsSection::kCornerRadius);
        p.fillPath(card, themeColors().cardColor.resolved());
        const QColor line = systemColors().separator.resolved();
        QWidget* previous = nullptr;
        for (QObject* child : children()) {
            auto* row = qobject_cast<QWidget*>(child);
            // The rows' own layout is also a child but not a widget, so it is skipped here, along
            // with hidden rows.
            if (!row || row->isHidden())
                continue;
            // Each visible row after the first gets a line at its top edge, so n visible rows get
            // n - 1 lines.
            if (previous) {
                const qreal left = kSidePadding + SettingsRow::kSymbolSide + kSymbolToTitle;
                // The line is half a pixel high and centred on the row's top edge, starting under
                // the titles rather than under the symbols.
                p.fillRect(QRectF(left, row->y() - 0.25, width() - left, 0.5), line);
            }
            previous = row;
        }
    }
};

}  // namespace

// ---- SettingsRow

SettingsRow::SettingsRow(QString symbol, const QString& title, bool leadsOn, QWidget* parent)
    : CardButton(parent), m_symbol(std::move(symbol)), m_leadsOn(leadsOn)
{
    // The title is kept as the button's text, which paintEvent reads back with text().
    setText(title);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SettingsRow::setSymbol(const QString& symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    update();
}

QSize SettingsRow::sizeHint() const
{
    return {320, kHeight};
}

void SettingsRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    if (isDown())
        p.fillRect(rect(), systemColors().separator.resolved());
    // With a chevron the trailing room is 16 + 8 + 8 = 32 pixels; without one it is the 16-pixel
    // padding.
    const int chevronRoom = m_leadsOn ? kSidePadding + kChevronSize.width() + 8 : kSidePadding;
    paintSymbolAndTitle(p, this, m_symbol, text(), chevronRoom);
    if (m_leadsOn) {
        // The chevron points the way on: the back chevron, turned round.
        const qreal dpr = std::max<qreal>(view::pixelRatio(p), 2);
        const QPixmap chevron = assets::symbol(QStringLiteral("chevron.backward"),
                                               systemColors().gray.resolved(), kChevronSize, dpr);
        const QRect box(width() - kSidePadding - kChevronSize.width(), (height() - kChevronSize.height()) / 2,
                        kChevronSize.width(), kChevronSize.height());
        p.save();
        p.translate(box.center());
        // Mirrored about the box centre in left-to-right layouts; in right-to-left ones the glyph
        // is drawn unturned.
        p.scale(isRightToLeft() ? 1 : -1, 1);
        p.translate(-box.center());
        p.drawPixmap(box, chevron);
        p.restore();
    }
    // Drawn last so the focus ring lies over the pressed highlight.
    a11y::paintFocusRing(p, this, QRectF(rect()), 8, themeColors().accentColor.resolved());
}


// ---- SettingsSwitchRow

SettingsSwitchRow::SettingsSwitchRow(QString symbol, const QString& title, QWidget* parent)
    : QWidget(parent), m_symbol(std::move(symbol)), m_title(title)
{
    setFixedHeight(SettingsRow::kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    // The stretch pushes the switch to the trailing edge, where the same side padding as the
    // chevron's keeps it.
    row->setContentsMargins(0, 0, kSidePadding, 0);
    row->addStretch(1);
    m_switch = new ToggleSwitch(this);
    // The title is painted rather than shown in a label, so the switch carries it as its
    // accessible name.
    a11y::name(m_switch, title);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    view::followAppearance(this, [this] { update(); });
}

void SettingsSwitchRow::setSymbol(const QString& symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    update();
}

QSize SettingsSwitchRow::sizeHint() const
{
    return {320, SettingsRow::kHeight};
}

void SettingsSwitchRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // The trailing room is the padding, the switch's width and an 8-pixel gap.
    paintSymbolAndTitle(p, this, m_symbol, m_title, kSidePadding + ToggleSwitch::kSize.width() + 8);
}

// ---- SettingsSection

SettingsSection::SettingsSection(const QString& header, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (!header.isEmpty()) {
        // Shown in capitals, as a grouped list shows its headings; readers hear the word.
        m_header = new PlainLabel(header.toUpper(), this);
        m_header->setFont(styleFont(TextStyle::Footnote));
        m_header->setContentsMargins(kSidePadding, 0, kSidePadding, 0);
        a11y::setRole(m_header, QAccessible::Heading);
        a11y::name(m_header, header);
        column->addWidget(m_header);
        view::keepTextColor(m_header, [] { return systemColors().secondaryLabel.resolved(); });
    }
    m_card = new SectionCard(this);
    m_rows = new QVBoxLayout(m_card);
    m_rows->setContentsMargins(0, 0, 0, 0);
    // With zero spacing the rows touch, so each hairline falls on the boundary between two rows.
    m_rows->setSpacing(0);
    column->addWidget(m_card);
}

void SettingsSection::addRow(QWidget* row)
{
    // Adding the row to the card's layout reparents it to the card, which is how the card's
    // paintEvent finds it among its children.
    m_rows->addWidget(row);
}
