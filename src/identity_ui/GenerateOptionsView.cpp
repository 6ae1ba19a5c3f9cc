/*
 * Builds the options sheet of the Identity tab: a wrapped title, a segmented gender picker and two
 * menu buttons for name set and country, each writing to a Binding the tab shares. GenderPicker
 * lays out one GenderSegment per gender in equal slices, mirrored for right-to-left. It turns
 * clicks and arrow, Home and End keys into writes to its binding, and redraws the checked thumb
 * whenever that binding changes. OptionMenuButton shows a PickerLabelView face and pops a
 * scrolling QMenu under it or, without room, over it. GenerateOptionsView fills the name-set menu
 * once and the country menu from the shown name set; a new name set rebuilds the country items and
 * resets the country to that set's default before the faces refresh.
 */
#include "identity_ui/GenerateOptionsView.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QStyle>
#include <QApplication>
#include <QVBoxLayout>

#include <algorithm>

#include "core/Fonts.h"
#include "core/Theme.h"
#include "identity_ui/IdentityWidgets.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/assets/Assets.h"
#include "ui/view/Appearance.h"
#include "ui/accessibility/Focus.h"
#include "ui/motion/Motion.h"
#include "ui/controls/PickerLabelView.h"
#include "ui/text/PlainLabel.h"
#include "ui/assets/BundledPicture.h"

namespace {

// The thumb uses kTrackRadius - kInset (9 - 2 = 7) for its corners, so its rounding follows the
// track's curve at the inset.
constexpr int kTrackRadius = 9;
constexpr int kInset = 2;
constexpr int kIconSide = 14;
// Leading offset of the icon; with kIconSide 14 the icon spans x 15 to 28, so a title may start no
// earlier than 28 + 1 + kIconGap = 33.
constexpr int kIconShift = 15;
constexpr int kIconGap = 4;  // between a segment's icon and its title
constexpr int kMenuSpacing = 20;

QColor trackColor()
{
    // The same translucent grey in both appearances, with alpha 31 on light and 61 on dark.
    return appearance() == Appearance::Light ? QColor(118, 118, 128, 31) : QColor(118, 118, 128, 61);
}

QColor thumbColor()
{
    return appearance() == Appearance::Light ? QColor(Qt::white) : QColor(99, 99, 102);
}

constexpr int kMenuMaximumHeight = 420;

// The app's style, with menus that scroll.
class ScrollingMenuStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == QStyle::SH_Menu_Scrollable)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// One style is made on first use and shared by every OptionMenuButton's menu. Parented to qApp, it
// is deleted with the application; the QPointer lets a later call make a new one once it is gone.
QStyle* scrollingMenuStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new ScrollingMenuStyle;
        style->setParent(qApp);
    }
    return style;
}

}  // namespace

namespace options_detail {

// One segment of the gender choice: its icon near the leading edge and its title in the middle
// (clear of the icon), on the raised thumb while it is the chosen one.
class GenderSegment : public QAbstractButton {
public:
    GenderSegment(FakeGender gender, QWidget* parent) : QAbstractButton(parent), m_gender(gender)
    {
        setText(displayText(gender));
        setCheckable(true);
        setFocusPolicy(Qt::NoFocus);  // the picker is the tab stop
        setCursor(Qt::PointingHandCursor);
        a11y::name(this, displayText(gender));
        m_icon = new BundledPicture(QStringLiteral("ic_gender_") + rawValue(gender), this);
        m_title = new PlainLabel(displayText(gender), this);
        m_title->setAlignment(Qt::AlignCenter);
        m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_title->setForegroundRole(QPalette::WindowText);  // a label's colour, not a button's
        a11y::hide(m_title);
        // Pressed and released refresh the dim while the button is held; toggled changes the
        // title's weight.
        connect(this, &QAbstractButton::toggled, this, [this] { refresh(); });
        connect(this, &QAbstractButton::pressed, this, [this] { refresh(); });
        connect(this, &QAbstractButton::released, this, [this] { refresh(); });
        refresh();
    }

    FakeGender gender() const { return m_gender; }

    // The title's weight and the colours of the icon and the title, dimmed while pressed.
    void refresh()
    {
        m_title->setFont(systemFont(13, isChecked() ? QFont::DemiBold : QFont::Medium));
        const qreal opacity = isDown() ? 0.6 : 1.0;
        m_icon->setTemplateColor(withOpacity(themeColors().accentColor.resolved(), opacity));
        view::setTextColor(m_title, withOpacity(systemColors().label.resolved(), opacity));
        layOut();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractButton::resizeEvent(event);
        layOut();
    }

    void paintEvent(QPaintEvent*) override
    {
        // Only the chosen segment paints; the others leave the picker's track showing through.
        if (!isChecked())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(kInset, kInset, -kInset, -kInset);
        QPainterPath thumb;
        thumb.addRoundedRect(r, kTrackRadius - kInset, kTrackRadius - kInset);
        // The shadow is the same path one pixel lower at low alpha, filled first so the thumb
        // covers all of it but its bottom edge.
        p.fillPath(thumb.translated(0, 1), QColor(0, 0, 0, 20));
        p.fillPath(thumb, thumbColor());
    }

private:
    // The title centred in the segment, moved towards the trailing edge where it would reach the
    // icon, so that a narrow segment shows both side by side.
    void layOut()
    {
        // The icon's rect is worked out left to right; visualRect mirrors it for a right-to-left
        // layout.
        const QRect icon(kIconShift, (height() - kIconSide) / 2, kIconSide, kIconSide);
        m_icon->setGeometry(QStyle::visualRect(layoutDirection(), rect(), icon));
        const int titleWidth = std::min(m_title->sizeHint().width(), width());
        // The title starts at the larger of the centred start and the first x clear of the icon,
        // capped so it stays inside. Width 100 with a 40 title gives centred 30 and clear max(30,
        // min(33, 60)) = 33, so the title shifts right. Width 200 gives centred 80 and keeps it.
        const int start = std::max((width() - titleWidth) / 2, std::min(icon.right() + 1 + kIconGap, width() - titleWidth));
        m_title->setGeometry(QStyle::visualRect(layoutDirection(), rect(), QRect(start, 0, titleWidth, height())));
    }

    FakeGender m_gender;
    BundledPicture* m_icon = nullptr;
    PlainLabel* m_title = nullptr;
};

}  // namespace options_detail

using options_detail::GenderSegment;

// ---- GenderPicker ----

GenderPicker::GenderPicker(Binding<FakeGender> selection, QWidget* parent)
    : QWidget(parent), m_selection(std::move(selection))
{
    // The picker takes focus and keyboard input; the segments take none.
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(32);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    a11y::name(this, tr("Gender"));
    a11y::setRole(this, QAccessible::Grouping);
    // The segments follow allFakeGenders' order, which the key handling and the layout also use.
    for (FakeGender gender : allFakeGenders()) {
        auto* segment = new GenderSegment(gender, this);
        // A click writes the binding and refreshes at once, without waiting for the watch.
        connect(segment, &QAbstractButton::clicked, this, [this, gender] {
            m_selection.set(gender);
            refresh();
        });
        m_segments << segment;
    }
    m_selection.watch(this, [this] { refresh(); });
    view::followAppearance(this, [this] { refresh(); });
    refresh();
}

QAbstractButton* GenderPicker::segment(FakeGender gender) const
{
    for (GenderSegment* s : m_segments)
        if (s->gender() == gender)
            return s;
    return nullptr;
}

void GenderPicker::refresh()
{
    // The segment whose gender equals the binding is checked and marked selected; every other one
    // is cleared.
    const FakeGender chosen = m_selection.get();
    for (GenderSegment* s : std::as_const(m_segments)) {
        s->setChecked(s->gender() == chosen);
        a11y::setSelected(s, s->gender() == chosen);
        s->refresh();
    }
    update();
}

void GenderPicker::keyPressEvent(QKeyEvent* event)
{
    // indexOf gives -1 for a selection not in the list; a Right press then moves to the first
    // gender.
    const QList<FakeGender> order(allFakeGenders().begin(), allFakeGenders().end());
    const qsizetype at = order.indexOf(m_selection.get());
    // In right-to-left the segments are mirrored, so Right steps back through the order to match
    // what the user sees.
    const int forward = isRightToLeft() ? -1 : 1;
    qsizetype next = at;
    switch (event->key()) {
    case Qt::Key_Right:
        next = at + forward;
        break;
    case Qt::Key_Left:
        next = at - forward;
        break;
    case Qt::Key_Home:
        next = 0;
        break;
    case Qt::Key_End:
        next = order.size() - 1;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // The move stops at either end instead of wrapping: Left on the first gender keeps it.
    next = std::clamp<qsizetype>(next, 0, order.size() - 1);
    // The binding is written only on a real change, but the key is accepted either way so it does
    // not reach the parent.
    if (next != at) {
        m_selection.set(order.at(next));
        refresh();
    }
    event->accept();
}

void GenderPicker::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int count = static_cast<int>(m_segments.size());
    for (int i = 0; i < count; ++i) {
        // Integer slices share their edges with no gap: width 100 with three segments gives 0–33,
        // 33–66 and 66–100, so the last gets the leftover pixel.
        const int left = width() * i / count;
        const int right = width() * (i + 1) / count;
        // In right-to-left the slice at the left holds the last gender.
        const int index = isRightToLeft() ? count - 1 - i : i;
        m_segments.at(index)->setGeometry(left, 0, right - left, height());
    }
}

void GenderPicker::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath track;
    track.addRoundedRect(QRectF(rect()), kTrackRadius, kTrackRadius);
    p.fillPath(track, trackColor());
    // The focus ring follows the track's rounded outline.
    a11y::paintFocusRing(p, this, QRectF(rect()), kTrackRadius, themeColors().accentColor.resolved());
}

// ---- OptionMenuButton ----

OptionMenuButton::OptionMenuButton(const QString& title, QWidget* parent) : QAbstractButton(parent), m_title(title)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The face's labels take the text colours of a screen, not of a button.
    setBackgroundRole(QPalette::Window);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The face ignores the mouse so clicks reach the button, and is hidden from accessibility
    // because the button carries the name and the choice.
    m_face = new PickerLabelView(title, QString(), this);
    m_face->setAttribute(Qt::WA_TransparentForMouseEvents);
    a11y::hide(m_face);
    m_menu = new QMenu(this);
    // One column that scrolls, never wider columns beside it: the 38 name sets do not fit a
    // phone's height.
    m_menu->setStyle(scrollingMenuStyle());
    m_menu->setMaximumHeight(kMenuMaximumHeight);
    a11y::setRole(this, QAccessible::ButtonMenu);
    a11y::name(this, title);
    // The card and its shadow would cover a ring painted here: it is drawn over them, round the card.
    a11y::addFocusRingLayer(
        this, [this] { return QRectF(m_face->boxGeometry()); }, identityControlCornerRadius,
        [] { return themeColors().accentColor.resolved(); });
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The menu is at least as wide as the button.
        m_menu->setMinimumWidth(width());
        // The menu first opens four pixels under the face's card, not under the whole button.
        const QPoint below = mapToGlobal(QPoint(0, m_face->boxGeometry().bottom() + 4));
        m_menu->popup(below);
        // A menu taller than the screen is put at its top; it scrolls, so it may stand under the
        // face instead, or over it where there is no room below.
        const QRect screen = m_menu->screen() ? m_menu->screen()->availableGeometry() : QRect();
        QPoint at = below;
        // The move uses the menu's height and screen once popup has placed it. A menu ending past
        // the screen's bottom moves to four pixels above the card, but never above the screen's
        // top.
        if (!screen.isEmpty() && at.y() + m_menu->height() > screen.bottom())
            at.setY(std::max(screen.top(), mapToGlobal(m_face->boxGeometry().topLeft()).y() - m_menu->height() - 4));
        m_menu->move(at);
    });
}

void OptionMenuButton::setSelection(const QString& selection)
{
    // An unchanged choice returns early, with no renaming or relayout.
    if (selection == m_face->selection())
        return;
    m_face->setSelection(selection);
    // The accessible name joins the title and the current choice.
    a11y::name(this, m_title, selection);
    updateGeometry();
}

QSize OptionMenuButton::sizeHint() const
{
    return m_face->sizeHint();
}

QSize OptionMenuButton::minimumSizeHint() const
{
    // A minimum width of 60 lets the two menus shrink well below their texts' width in a narrow
    // window.
    return {60, m_face->sizeHint().height()};
}

void OptionMenuButton::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    m_face->setGeometry(rect());
}

void OptionMenuButton::paintEvent(QPaintEvent*)
{
    // The face draws the button; the ring layer its focus.
}

// ---- GenerateOptionsView ----

GenerateOptionsView::GenerateOptionsView(Binding<FakeGender> genederSelection, Binding<FakeNameSet> nameSetSelection,
                                         Binding<FakeCountry> countrySelection, QWidget* parent)
    : QWidget(parent),
      m_genderSelection(std::move(genederSelection)),
      m_nameSetSelection(std::move(nameSetSelection)),
      m_countrySelection(std::move(countrySelection)),
      m_shownNameSet(m_nameSetSelection.get())
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSpacing);

    auto* heading = new PlainLabel(kTitle, this);
    heading->setWrapped(true);
    m_title = heading;
    m_title->setFont(styleFont(TextStyle::Title));
    m_title->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    column->addWidget(m_title);

    m_gender = new GenderPicker(m_genderSelection, this);
    column->addWidget(m_gender);

    auto* menus = new QHBoxLayout;
    menus->setSpacing(kMenuSpacing);
    m_nameSetMenu = new OptionMenuButton(tr("Name Set"), this);
    m_countryMenu = new OptionMenuButton(tr("Country"), this);
    menus->addWidget(m_nameSetMenu, 1);
    menus->addWidget(m_countryMenu, 1);
    column->addLayout(menus);

    // The items are plain buttons: the menus mark no current choice.
    for (FakeNameSet set : allFakeNameSets()) {
        // Each name-set item only writes the binding; the country follows through the name-set
        // watch.
        QAction* item = m_nameSetMenu->menu()->addAction(title(set));
        connect(item, &QAction::triggered, this, [this, set] { m_nameSetSelection.set(set); });
    }
    // The country items are built for m_shownNameSet, taken from the binding at construction.
    rebuildCountryItems();

    // Name-set changes go through nameSetChanged; country changes only refresh the faces.
    m_nameSetSelection.watch(this, [this] { nameSetChanged(); });
    m_countrySelection.watch(this, [this] { refresh(); });
    view::followAppearance(this, [this] { refresh(); });
    refresh();
}

void GenerateOptionsView::nameSetChanged()
{
    // Only a change of value moves the country: choosing the set already chosen keeps it.
    const FakeNameSet set = m_nameSetSelection.get();
    if (set != m_shownNameSet) {
        m_shownNameSet = set;
        rebuildCountryItems();
        // The items are rebuilt before the country is written, so the menu lists the new set's
        // countries. The write fires the country watch, whose refresh finds the sets matching and
        // so does not come back here.
        m_countrySelection.set(defaultCountry(set));
    }
    refresh();
}

void GenerateOptionsView::rebuildCountryItems()
{
    QMenu* menu = m_countryMenu->menu();
    // clear removes the previous set's actions together with their connections.
    menu->clear();
    for (FakeCountry country : countries(m_shownNameSet)) {
        QAction* item = menu->addAction(title(country));
        connect(item, &QAction::triggered, this, [this, country] { m_countrySelection.set(country); });
    }
}

void GenerateOptionsView::setNameSpace(QWidget* space)
{
    motion::matchedGeometry(m_title, QStringLiteral("title_id"), space);
}

void GenerateOptionsView::refresh()
{
    // A refresh can run before the name-set watch, from the country watch or an appearance change.
    // If the menu still shows an older set, the work goes to nameSetChanged, which calls refresh
    // again once the sets match.
    if (m_nameSetSelection.get() != m_shownNameSet) {
        nameSetChanged();
        return;
    }
    view::setTextColor(m_title, systemColors().label.resolved());
    m_nameSetMenu->setSelection(title(m_nameSetSelection.get()));
    m_countryMenu->setSelection(title(m_countrySelection.get()));
}
