/*
 * A search field bound both ways to a text binding: a frameless line edit and two symbols inside a
 * rounded box. Typing writes the binding, and a change of the binding writes the field only when
 * the two differ, so neither side loops. A press on the box starts editing, which shows the clear
 * button. The clear button first empties the text; pressed again on empty text, it ends editing
 * and gives the focus up. `refresh` re-applies the system colours each time the appearance
 * changes.
 */
#include "numbers_ui/SearchBar.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "core/Fonts.h"
#include "core/Theme.h"
#include "platform/Haptics.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/view/Appearance.h"
#include "ui/accessibility/Focus.h"
#include "ui/navigation/NavigationBarParts.h"

namespace {

constexpr QSize kSymbolSize{18, 18};

}  // namespace

namespace searchbar_detail {

// The rounded box in the system fill colour.
class Box : public QWidget {
public:
    explicit Box(QWidget* parent) : QWidget(parent) { setCursor(Qt::IBeamCursor); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), SearchBar::kCornerRadius, SearchBar::kCornerRadius);
        p.fillPath(path, systemColors().fill.resolved());
    }
};

}  // namespace searchbar_detail

using navigation_detail::PlainButton;
using navigation_detail::SymbolView;

SearchBar::SearchBar(Binding<QString> text, QWidget* parent) : QWidget(parent), m_text(std::move(text))
{
    setFixedHeight(kHeight);
    m_box = new searchbar_detail::Box(this);
    // The box is filtered so that a press on its empty parts also starts editing.
    m_box->installEventFilter(this);

    m_icon = new SymbolView(QStringLiteral("magnifyingglass"), kSymbolSize, m_box);

    m_field = new QLineEdit(m_box);
    m_field->setFrame(false);
    m_field->setFont(styleFont(TextStyle::Body));
    m_field->setPlaceholderText(tr("Phone Code or Country..."));
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_field->installEventFilter(this);
    a11y::name(m_field, tr("Search"), m_field->placeholderText());
    // Focusing the box passes the focus on to the field.
    m_box->setFocusProxy(m_field);

    auto* clear = new PlainButton(QStringLiteral("multiply.circle.fill"), kSymbolSize, m_box);
    clear->setAccessibleName(tr("Clear text"));
    // The clear button is hidden until editing starts.
    clear->hide();
    m_clear = clear;

    // Set before the `textChanged` connection, so the starting text is not written back to the
    // binding.
    m_field->setText(m_text.get());
    // Bound on every change of the text, however it arrives: typed, pasted or set by a reader.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& typed) { m_text.set(typed); });
    // Only a differing value is written into the field, because writing it fires `textChanged`,
    // which sets the binding again.
    m_text.watch(this, [this] {
        const QString value = m_text.get();
        if (m_field->text() != value)
            m_field->setText(value);
    });
    // Calls the bar's own `clear`, with its two steps, not the field's.
    connect(m_clear, &QAbstractButton::clicked, this, [this] { this->clear(); });

    view::followAppearance(this, [this] { refresh(); });
    refresh();
}

void SearchBar::refresh()
{
    const QColor gray = systemColors().gray.resolved();
    // The members are held as plain widgets, so they are cast to their real types to be
    // recoloured.
    static_cast<SymbolView*>(m_icon)->setColor(gray);
    static_cast<PlainButton*>(m_clear)->setColor(gray);
    QPalette pal = m_field->palette();
    pal.setColor(QPalette::Text, systemColors().label.resolved());
    pal.setColor(QPalette::PlaceholderText, systemColors().secondaryLabel.resolved());
    // Transparent backgrounds let the box's rounded fill show behind the field.
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Window, Qt::transparent);
    m_field->setPalette(pal);
    m_box->update();
}

void SearchBar::setEditing(bool editing)
{
    // Setting the same state again does nothing.
    if (editing == m_isEditing)
        return;
    m_isEditing = editing;
    m_clear->setVisible(editing);
}

void SearchBar::clear()
{
    // With text present, the first press empties it and keeps the focus and the editing, so the
    // user can type again at once.
    if (!m_field->text().isEmpty()) {
        m_field->clear();
        m_text.set(QString());
        m_field->setFocus(Qt::OtherFocusReason);
        return;
    }
    // On an already empty field the press ends editing and hides the clear button.
    setEditing(false);
    m_text.set(QString());
    // Lets the keyboard go: nothing of the field keeps the focus.
    view::clearFocusWithin(this);
}

bool SearchBar::eventFilter(QObject* watched, QEvent* event)
{
    const bool onBox = watched == m_box || watched == m_field;
    if (onBox && event->type() == QEvent::MouseButtonPress) {
        // Every tap on the box starts (or keeps up) the editing, with one soft haptic.
        setEditing(true);
        platform::Haptics::impact(platform::Haptics::Impact::Soft);
        // A press on the field focuses the field by itself; a press on the bare box has to move
        // the focus there.
        if (watched == m_box)
            m_field->setFocus(Qt::MouseFocusReason);
    } else if (watched == m_field && event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Tab and Backtab focus also start editing; a mouse press is handled by the branch above,
        // and focus set from code does not start it.
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
            setEditing(true);
    }
    // The event is never consumed, so the field still gets its press and focus.
    return QWidget::eventFilter(watched, event);
}

void SearchBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

void SearchBar::layoutParts()
{
    m_box->setGeometry(rect());
    const int h = height();
    // The magnifier sits at its inset, centred vertically: in a 36-point bar it stands (36 − 18) /
    // 2 = 9 points from the top.
    m_icon->move(kIconInset, (h - kSymbolSize.height()) / 2);
    const QSize clear = m_clear->sizeHint();
    // The clear button sits at the right, 4 points nearer the edge than the magnifier's inset on
    // the left, centred vertically.
    m_clear->setGeometry(width() - kIconInset + 4 - clear.width(), (h - clear.height()) / 2, clear.width(), clear.height());
    // The field is inset 7 points at the top and bottom, and by the text inset at each side, never
    // narrower than zero.
    m_field->setGeometry(kTextInset, 7, std::max(0, width() - 2 * kTextInset), h - 14);
}
