#include "ui/navigation/NavigationStack.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <utility>

#include "ui/accessibility/Accessibility.h"
#include "ui/motion/Animation.h"
#include "ui/motion/SlideTaps.h"
#include "ui/view/Appearance.h"
#include "ui/accessibility/Focus.h"
#include "core/Fonts.h"
#include "ui/navigation/NavigationBarParts.h"
#include "core/Theme.h"

namespace {

constexpr QSize kBackSymbolSize{26, 26};  // the chevron's box; the glyph is about 9 × 18 inside it

// The slide of a push or a pop: a spring that does not overshoot, so no gap opens at the edge.
const Spring kSlide{0.35, 1.0};

// The fraction of the width a covered screen moves to the left while the next one slides over it.
constexpr double kCoveredShift = 0.3;

// The root bar and large title slide away, and come back, in this long, easing in and out.
constexpr int kTitleSlideMilliseconds = 300;

const QString kBackFallback = QStringLiteral("Back");

}  // namespace

namespace navigation_detail {

// The standard bar of a pushed screen: a back button at the leading edge, the title centred.
class PushedBar : public QWidget {
public:
    PushedBar(const QString& title, std::function<void()> onBack, QWidget* parent) : QWidget(parent)
    {
        setFixedHeight(kStandardBarHeight);
        m_back = new PlainButton(QStringLiteral("chevron.backward"), kBackSymbolSize, this, -4);
        m_back->setFont(styleFont(TextStyle::Body));
        m_back->setAccessibleName(QStringLiteral("Back"));
        QObject::connect(m_back, &QAbstractButton::clicked, this, [onBack = std::move(onBack)] {
            if (onBack)
                onBack();
        });
        m_title = new ElidingLabel(this);
        m_title->setFont(styleFont(TextStyle::Headline));
        m_title->setAlignment(Qt::AlignCenter);
        m_title->setText(title);
        refresh();
    }

    void setBackTitle(const QString& title)
    {
        m_backTitle = title;
        relayout();
    }

    void refresh()
    {
        m_back->setColor(tintColor());
        view::setTextColor(m_title, labelColor());
    }

    QAbstractButton* backButton() const { return m_back; }
    QLabel* titleLabel() const { return m_title; }

protected:
    void resizeEvent(QResizeEvent*) override { relayout(); }

private:
    // The back button names the screen below, as long as that fits beside the centred title;
    // otherwise it says "Back", and when even that does not fit it is the chevron alone.
    void relayout()
    {
        constexpr int kLeading = 0;
        constexpr int kGap = 8;
        const int titleWidth = QFontMetrics(m_title->font()).horizontalAdvance(m_title->text());
        const int room = (width() - titleWidth) / 2 - kLeading - kGap;
        QStringList candidates;
        if (!m_backTitle.isEmpty())
            candidates.append(m_backTitle);
        candidates.append(kBackFallback);
        candidates.append(QString());
        for (const QString& candidate : std::as_const(candidates)) {
            m_back->setText(candidate);
            if (m_back->sizeHint().width() <= room)
                break;
        }
        const int backWidth = m_back->sizeHint().width();
        m_back->setGeometry(kLeading, 0, backWidth, height());
        const int side = std::max(kSideMargin, kLeading + backWidth + kGap);
        m_title->setGeometry(side, 0, std::max(0, width() - 2 * side), height());
    }

    PlainButton* m_back = nullptr;
    ElidingLabel* m_title = nullptr;
    QString m_backTitle;
};

// The root screen's empty bar and its large title, one above the other. The two keep their heights
// and stand at the bottom of the area, so that as the area gets shorter they move up behind its
// top edge: that is how they slide away while a search takes the screen.
class TitleArea : public QWidget {
public:
    static constexpr int kFullHeight = kStandardBarHeight + kLargeTitleHeight;

    TitleArea(QWidget* bar, QWidget* title, QWidget* parent) : QWidget(parent), m_bar(bar), m_title(title)
    {
        bar->setParent(this);
        title->setParent(this);
        setMaximumHeight(kFullHeight);
    }

    QSize sizeHint() const override { return {0, kFullHeight}; }
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        m_bar->setGeometry(0, height() - kFullHeight, width(), kStandardBarHeight);
        m_title->setGeometry(0, height() - kLargeTitleHeight, width(), kLargeTitleHeight);
    }

private:
    QWidget* m_bar;
    QWidget* m_title;
};

// One screen of the stack with its bar above it, on an opaque background so that a screen
// sliding over another hides it.
class Page : public QWidget {
public:
    Page(QWidget* header, QWidget* screen, QWidget* parent) : QWidget(parent)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(header);
        column->addWidget(screen, 1);
        screen->show();
        // A tap that lands while the screen slides in or out presses what it landed on.
        motion::keepTapsOnSlide(this);
    }

    PushedBar* bar = nullptr;  // null for the root screen

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), themeColors().background.resolved());
    }
};

}  // namespace navigation_detail

using navigation_detail::Page;
using navigation_detail::PushedBar;

NavigationStack::NavigationStack(QWidget* root, std::optional<QString> title, QWidget* parent)
    : NavigationStack(root, std::move(title), nullptr, parent)
{
}

NavigationStack::NavigationStack(QWidget* root, std::optional<QString> title, QWidget* belowTitle, QWidget* parent)
    : QWidget(parent), m_title(std::move(title))
{
    if (!root)
        root = new QWidget;

    // The root screen's bar: an empty standard bar, the large title, and what goes under it.
    auto* header = new QWidget;
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The standard bar's row: empty, but for a toolbar item the root screen may put there.
    m_rootBar = new QWidget(header);
    m_rootBar->setFixedHeight(navigation_detail::kStandardBarHeight);
    auto* barRow = new QHBoxLayout(m_rootBar);
    barRow->setContentsMargins(navigation_detail::kSideMargin, 0, navigation_detail::kSideMargin, 0);
    barRow->addStretch(1);

    m_largeTitle = new navigation_detail::ElidingLabel(header);
    m_largeTitle->setFont(styleFont(TextStyle::LargeTitle, QFont::Bold));
    m_largeTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_largeTitle->setContentsMargins(navigation_detail::kSideMargin, 0, navigation_detail::kSideMargin, 0);
    m_largeTitle->setFixedHeight(navigation_detail::kLargeTitleHeight);
    m_titleArea = new navigation_detail::TitleArea(m_rootBar, m_largeTitle, header);
    column->addWidget(m_titleArea);
    if (belowTitle)
        column->addWidget(belowTitle);

    auto* page = new Page(header, root, this);
    page->setGeometry(rect());
    m_stack.append({page, root, m_title.value_or(QString()), nullptr});

    view::followAppearance(this, [this] { refresh(); });
    NavigationStack::refresh();
}

NavigationStack::~NavigationStack() = default;

void NavigationStack::setTitle(std::optional<QString> title)
{
    m_title = std::move(title);
    m_stack.first().title = m_title.value_or(QString());
    refresh();
}

void NavigationStack::setRootTrailingItem(QWidget* item)
{
    if (item == m_rootTrailingItem)
        return;
    delete m_rootTrailingItem.data();
    m_rootTrailingItem = item;
    if (item)
        m_rootBar->layout()->addWidget(item);
}

void NavigationStack::refresh()
{
    m_largeTitle->setText(m_title.value_or(QString()));
    // Without a title the row keeps its place on screen, but readers meet no empty label there.
    a11y::setHidden(m_largeTitle, m_largeTitle->text().isEmpty());
    view::setTextColor(m_largeTitle, navigation_detail::labelColor());
    for (int i = 1; i < m_stack.size(); ++i) {
        m_stack[i].page->bar->setBackTitle(backTitleFor(i));
        m_stack[i].page->bar->refresh();
    }
    for (const Entry& entry : std::as_const(m_stack))
        entry.page->update();
}

void NavigationStack::setTitleBarHidden(bool hidden)
{
    if (hidden == m_titleBarHidden)
        return;
    m_titleBarHidden = hidden;
    // Out of sight, the bar and the title are out of the readers' and the keyboard's way too.
    if (!hidden)
        m_titleArea->show();
    const auto settle = [this] {
        if (m_titleBarHidden)
            m_titleArea->hide();
    };
    QPropertyAnimation* slide =
        animation::linear(m_titleArea, "maximumHeight", hidden ? 0 : navigation_detail::TitleArea::kFullHeight,
                          kTitleSlideMilliseconds, QEasingCurve::InOutQuad);
    if (slide)
        connect(slide, &QAbstractAnimation::finished, this, settle);
    else
        settle();
}

QString NavigationStack::backTitleFor(int index) const
{
    return index > 0 && index <= m_stack.size() ? m_stack[index - 1].title : QString();
}

void NavigationStack::push(QWidget* screen, QString title)
{
    if (!screen)
        return;
    auto* bar = new PushedBar(title, [this] { pop(); }, nullptr);
    auto* page = new Page(bar, screen, this);
    page->bar = bar;
    const int index = static_cast<int>(m_stack.size());
    bar->setBackTitle(backTitleFor(index));

    // Escape goes back as the back button does.
    a11y::setBackControl(page, bar->backButton());

    Page* covered = m_stack.last().page;
    QWidget* opener = focusIn(this);
    letGoOfFocusIn(covered);
    m_stack.append({page, screen, std::move(title), opener});

    const int w = width();
    page->setGeometry(rect().translated(w, 0));
    page->show();
    page->raise();
    page->layout()->activate();  // the bar knows its width now, so the back button its text
    // Pushed from the keyboard, the focus goes on to the first control of the screen that came.
    if (opener && !a11y::handFocus(nullptr, screen))
        a11y::handFocus(nullptr, page);

    animation::spring(page, "pos", QPoint(0, 0), kSlide);
    // The covered screen drifts a little to the left and is hidden once it is out of sight,
    // unless it is back on top by then.
    QPropertyAnimation* drift =
        animation::spring(covered, "pos", QPoint(-static_cast<int>(w * kCoveredShift), 0), kSlide);
    auto hideCovered = [this, covered] {
        if (m_stack.last().page != covered)
            covered->hide();
    };
    if (drift)
        connect(drift, &QAbstractAnimation::finished, covered, hideCovered);
    else
        hideCovered();
}

void NavigationStack::pop()
{
    if (m_stack.size() <= 1)
        return;
    const Entry leaving = m_stack.takeLast();
    const bool hadFocus = focusIn(leaving.page);
    letGoOfFocusIn(leaving.page);
    Page* uncovered = m_stack.last().page;
    uncovered->setGeometry(QRect(uncovered->pos(), size()));
    uncovered->show();
    leaving.page->raise();
    // Popped from the keyboard, the focus goes back to the control that pushed the screen, or
    // to the first control of the one that shows again.
    if (hadFocus && !a11y::handFocus(leaving.opener, m_stack.last().screen))
        a11y::handFocus(nullptr, uncovered);

    animation::spring(uncovered, "pos", QPoint(0, 0), kSlide);
    // The leaving screen is deleted once it has slid out; later, not now, since the tap on its
    // own back button may be what pops it.
    QPropertyAnimation* slide = animation::spring(leaving.page, "pos", QPoint(width(), 0), kSlide);
    if (slide) {
        connect(slide, &QAbstractAnimation::finished, leaving.page, &QObject::deleteLater);
    } else {
        leaving.page->hide();
        leaving.page->deleteLater();
    }
}

// The focus inside a screen that slides away goes with it rather than on to the next tab stop,
// which could be a search field of the screen that shows (a tap on a list that leads on would
// otherwise wake it up). Where it goes then is push()'s and pop()'s to say.
void NavigationStack::letGoOfFocusIn(QWidget* page)
{
    view::clearFocusWithin(page);
}

QWidget* NavigationStack::focusIn(const QWidget* area)
{
    QWidget* focus = QApplication::focusWidget();
    return focus && area->isAncestorOf(focus) ? focus : nullptr;
}

QWidget* NavigationStack::visibleView() const
{
    return m_stack.last().screen;
}

QWidget* NavigationStack::rootView() const
{
    return m_stack.first().screen;
}

QAbstractButton* NavigationStack::backButton() const
{
    const Page* top = m_stack.last().page;
    return top->bar ? top->bar->backButton() : nullptr;
}

QLabel* NavigationStack::screenTitleLabel() const
{
    const Page* top = m_stack.last().page;
    return top->bar ? top->bar->titleLabel() : nullptr;
}

NavigationStack* NavigationStack::enclosing(const QWidget* widget)
{
    for (QWidget* w = const_cast<QWidget*>(widget); w; w = w->parentWidget()) {
        if (auto* stack = qobject_cast<NavigationStack*>(w))
            return stack;
    }
    return nullptr;
}

void NavigationStack::resizeEvent(QResizeEvent* event)
{
    // Screens at rest fill the view; one that is sliding keeps its place on the slide.
    for (const Entry& entry : std::as_const(m_stack))
        entry.page->resize(size());
    if (m_stack.size() == 1)
        m_stack.first().page->move(0, 0);
    QWidget::resizeEvent(event);
}
