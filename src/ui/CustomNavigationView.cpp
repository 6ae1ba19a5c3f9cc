#include "ui/CustomNavigationView.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "ui/Animation.h"
#include "ui/Assets.h"
#include "ui/Fonts.h"
#include "ui/Theme.h"

namespace {

// Heights of the bar's rows, in points.
constexpr int kStandardBarHeight = 44;   // the bar of a pushed screen; empty above a large title
constexpr int kLargeTitleHeight = 52;    // the large title row
constexpr int kSearchRowHeight = 52;     // the search row: the field and its padding
constexpr int kSearchFieldHeight = 36;
constexpr int kSideMargin = 16;
constexpr qreal kSearchFieldRadius = 10;
constexpr QSize kSearchSymbolSize{17, 17};
constexpr QSize kBackSymbolSize{26, 26};  // the chevron's box; the glyph is about 9 × 18 inside it

// The slide of a push or a pop: a spring that does not overshoot, so no gap opens at the edge.
const Spring kSlide{0.35, 1.0};

// The fraction of the width a covered screen moves to the left while the next one slides over it.
constexpr double kCoveredShift = 0.3;

const QString kBackFallback = QStringLiteral("Back");

QColor labelColor()
{
    return systemColors().label.resolved();
}

QColor secondaryLabelColor()
{
    return systemColors().secondaryLabel.resolved();
}

QColor tintColor()
{
    return systemColors().blue.resolved();
}

void setTextColor(QWidget* w, const QColor& color)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::ButtonText, color);
    pal.setColor(QPalette::Text, color);
    w->setPalette(pal);
}

// A one-line label that ends in "…" when its text does not fit, instead of widening the window.
// Its text is always plain text.
class ElidingLabel : public QLabel {
public:
    explicit ElidingLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setFont(font());
        p.setPen(palette().color(QPalette::WindowText));
        const QRect r = contentsRect();
        p.drawText(r, static_cast<int>(alignment()), fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
    }
};

// A borderless button drawn as a symbol and/or a text in one colour, dimmed while pressed, the
// way bar buttons look on a phone. It never takes the keyboard focus, so tapping it leaves the
// focus where it is.
class PlainButton : public QAbstractButton {
public:
    // `spacing` is the room between the symbol's box and the text; negative where the symbol's
    // box has room of its own on that side.
    PlainButton(QString symbolName, QSize symbolSize, QWidget* parent, int spacing = 5)
        : QAbstractButton(parent), m_symbolName(std::move(symbolName)), m_symbolSize(symbolSize), m_spacing(spacing)
    {
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
    }

    void setColor(const QColor& color)
    {
        if (color == m_color)
            return;
        m_color = color;
        m_symbol = QPixmap();
        QAbstractButton::update();
    }

    QSize sizeHint() const override
    {
        const QFontMetrics fm(font());
        int w = 0;
        int h = fm.height();
        if (hasSymbol()) {
            w += m_symbolSize.width();
            h = std::max(h, m_symbolSize.height());
        }
        if (!text().isEmpty())
            w += (w > 0 ? m_spacing : 0) + fm.horizontalAdvance(text());
        return {w + 2 * kPadding, h + 2 * kPadding};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isDown())
            p.setOpacity(0.3);
        else if (!isEnabled())
            p.setOpacity(0.4);
        int x = kPadding;
        if (hasSymbol()) {
            const qreal dpr = devicePixelRatioF();
            if (m_symbol.isNull() || !qFuzzyCompare(m_symbol.devicePixelRatio(), dpr))
                m_symbol = assets::symbol(m_symbolName, m_color, m_symbolSize, dpr);
            const int y = (height() - m_symbolSize.height()) / 2;
            p.drawPixmap(QRect(QPoint(x, y), m_symbolSize), m_symbol);
            x += m_symbolSize.width() + m_spacing;
        }
        if (!text().isEmpty()) {
            p.setFont(font());
            p.setPen(m_color);
            const QRect r(x, 0, width() - x, height());
            p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                       fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
        }
    }

private:
    static constexpr int kPadding = 4;

    // A symbol that is not bundled (yet) is left out rather than drawn as a gap.
    bool hasSymbol() const { return !m_symbolName.isEmpty() && assets::hasSymbol(m_symbolName); }

    QString m_symbolName;
    QSize m_symbolSize;
    int m_spacing = 5;
    QColor m_color = Qt::black;
    QPixmap m_symbol;
};

// A symbol of the bundled set, drawn in one colour at the screen's pixel density. Draws nothing
// while the symbol is not bundled.
class SymbolView : public QWidget {
public:
    SymbolView(QString name, QSize size, QWidget* parent) : QWidget(parent), m_name(std::move(name))
    {
        setFixedSize(size);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setColor(const QColor& color)
    {
        if (color == m_color)
            return;
        m_color = color;
        m_pixmap = QPixmap();
        QWidget::update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!assets::hasSymbol(m_name))
            return;
        const qreal dpr = devicePixelRatioF();
        if (m_pixmap.isNull() || !qFuzzyCompare(m_pixmap.devicePixelRatio(), dpr))
            m_pixmap = assets::symbol(m_name, m_color, size(), dpr);
        QPainter p(this);
        p.drawPixmap(rect(), m_pixmap);
    }

private:
    QString m_name;
    QColor m_color = Qt::gray;
    QPixmap m_pixmap;
};

}  // namespace

namespace navigation_detail {

// The rounded, filled background of the search field; a tap anywhere on it focuses the field.
class SearchFieldFrame : public QWidget {
public:
    explicit SearchFieldFrame(QWidget* parent) : QWidget(parent) { setCursor(Qt::IBeamCursor); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(systemColors().fill.resolved());
        p.drawRoundedRect(QRectF(rect()), kSearchFieldRadius, kSearchFieldRadius);
    }
    void mousePressEvent(QMouseEvent*) override
    {
        if (QWidget* proxy = focusProxy())
            proxy->setFocus(Qt::MouseFocusReason);
    }
};

// The search row: the filled field (magnifying glass, text, clear button) and, while the field
// has the focus, a Cancel button beside it.
class SearchBar : public QWidget {
public:
    SearchBar(std::function<void(const QString&)> onTextChange, std::function<void()> onCancel, QWidget* parent)
        : QWidget(parent), m_onTextChange(std::move(onTextChange)), m_onCancel(std::move(onCancel))
    {
        setFixedHeight(kSearchRowHeight);

        m_frame = new SearchFieldFrame(this);
        m_frame->setFixedHeight(kSearchFieldHeight);

        m_icon = new SymbolView(QStringLiteral("magnifyingglass"), kSearchSymbolSize, m_frame);

        m_edit = new QLineEdit(m_frame);
        m_edit->setFrame(false);
        m_edit->setFont(styleFont(TextStyle::Body));
        m_edit->setTextMargins(0, 0, 0, 0);
        m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
        m_edit->installEventFilter(this);
        m_frame->setFocusProxy(m_edit);
        m_frame->installEventFilter(this);

        m_clear = new PlainButton(QStringLiteral("multiply.circle.fill"), kSearchSymbolSize, m_frame);
        m_clear->setAccessibleName(QStringLiteral("Clear text"));
        m_clear->hide();

        auto* fieldRow = new QHBoxLayout(m_frame);
        fieldRow->setContentsMargins(8, 0, 4, 0);
        fieldRow->setSpacing(6);
        fieldRow->addWidget(m_icon);
        fieldRow->addWidget(m_edit, 1);
        fieldRow->addWidget(m_clear);

        m_cancel = new PlainButton(QString(), QSize(), this);
        m_cancel->setText(QStringLiteral("Cancel"));
        m_cancel->setFont(styleFont(TextStyle::Body));
        m_cancel->hide();

        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(kSideMargin, 0, kSideMargin - 4, 0);  // the button pads its own text
        row->setSpacing(8);
        row->addWidget(m_frame, 1, Qt::AlignVCenter);
        row->addWidget(m_cancel, 0, Qt::AlignVCenter);

        QObject::connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& text) {
            m_clear->setVisible(!text.isEmpty());
            if (!m_silent && m_onTextChange)
                m_onTextChange(text);
        });
        QObject::connect(m_clear, &QAbstractButton::clicked, this, [this] {
            m_edit->clear();
            m_edit->setFocus(Qt::OtherFocusReason);
        });
        QObject::connect(m_cancel, &QAbstractButton::clicked, this, [this] { cancel(); });
    }

    void setPlaceholder(const QString& text) { m_edit->setPlaceholderText(text); }

    void refresh()
    {
        m_icon->setColor(secondaryLabelColor());
        QPalette pal = m_edit->palette();
        pal.setColor(QPalette::Text, labelColor());
        pal.setColor(QPalette::PlaceholderText, secondaryLabelColor());
        pal.setColor(QPalette::Base, Qt::transparent);
        pal.setColor(QPalette::Window, Qt::transparent);
        m_edit->setPalette(pal);
        m_clear->setColor(secondaryLabelColor());
        m_cancel->setColor(tintColor());
        m_frame->update();
    }

    // Cancel: empties the field (the owner hears of it through the cancel closure, not as a
    // text change), drops the focus and hides the Cancel button.
    void cancel()
    {
        m_silent = true;
        m_edit->clear();
        m_silent = false;
        m_edit->clearFocus();
        setActive(false);
        if (m_onCancel)
            m_onCancel();
    }

    QLineEdit* edit() const { return m_edit; }
    QAbstractButton* clearButton() const { return m_clear; }
    QAbstractButton* cancelButton() const { return m_cancel; }

protected:
    // The search is active (Cancel shown) from a tap on the field, or a Tab into it, until Cancel
    // or until the focus moves elsewhere in the window. A window that is activated hands its first
    // focus to the field; that alone does not start a search, so the field gives it back.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_frame && event->type() == QEvent::MouseButtonPress)
            setActive(true);  // the frame hands the focus on to the field
        if (watched == m_edit) {
            switch (event->type()) {
            case QEvent::FocusIn:
                if (static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason)
                    setActive(true);
                else if (!m_active)
                    QTimer::singleShot(0, this, [this] {
                        if (m_edit->hasFocus() && !m_active)
                            setFocus(Qt::OtherFocusReason);
                    });
                break;
            case QEvent::FocusOut: {
                // Switching windows or opening the field's context menu keeps the search active.
                const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
                if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                    setActive(false);
                break;
            }
            case QEvent::MouseButtonPress:
                setActive(true);  // a tap on a field that holds the focus already
                break;
            default:
                break;
            }
        }
        return QWidget::eventFilter(watched, event);
    }

    void setActive(bool active)
    {
        m_active = active;
        m_cancel->setVisible(active);
    }

private:
    std::function<void(const QString&)> m_onTextChange;
    std::function<void()> m_onCancel;
    SearchFieldFrame* m_frame = nullptr;
    SymbolView* m_icon = nullptr;
    QLineEdit* m_edit = nullptr;
    PlainButton* m_clear = nullptr;
    PlainButton* m_cancel = nullptr;
    bool m_silent = false;
    bool m_active = false;
};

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
        setTextColor(m_title, labelColor());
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
using navigation_detail::SearchBar;

CustomNavigationView::CustomNavigationView(QWidget* view, QString placeHolder, std::optional<QString> title,
                                           std::function<void()> onCancel,
                                           std::function<void(const QString&)> onSearch, QWidget* parent)
    : QWidget(parent),
      m_view(view ? view : new QWidget),
      m_placeHolder(std::move(placeHolder)),
      m_title(std::move(title)),
      m_onCancel(std::move(onCancel)),
      m_onSearch(std::move(onSearch))
{
    // The root screen's bar: an empty standard bar, the large title, the search row.
    auto* header = new QWidget;
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(kStandardBarHeight);

    m_largeTitle = new ElidingLabel(header);
    m_largeTitle->setFont(styleFont(TextStyle::LargeTitle, QFont::Bold));
    m_largeTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_largeTitle->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
    m_largeTitle->setFixedHeight(kLargeTitleHeight);
    column->addWidget(m_largeTitle);

    // The closures are called through copies: an owner may well tear this view down in
    // response, and the closure must not be destroyed while it runs.
    m_searchBar = new SearchBar(
        [this](const QString& text) {
            if (auto report = m_onSearch)
                report(text);
        },
        [this] {
            if (auto report = m_onCancel)
                report();
        },
        header);
    column->addWidget(m_searchBar);

    auto* root = new Page(header, m_view, this);
    root->setGeometry(rect());
    m_stack.append({root, m_view, m_title.value_or(QString())});

    refresh();
}

CustomNavigationView::~CustomNavigationView() = default;

void CustomNavigationView::update(QString placeHolder, std::optional<QString> title)
{
    m_placeHolder = std::move(placeHolder);
    m_title = std::move(title);
    m_stack.first().title = m_title.value_or(QString());
    refresh();
}

void CustomNavigationView::refresh()
{
    m_largeTitle->setText(m_title.value_or(QString()));
    setTextColor(m_largeTitle, labelColor());
    m_searchBar->setPlaceholder(m_placeHolder);
    m_searchBar->refresh();
    for (int i = 1; i < m_stack.size(); ++i) {
        m_stack[i].page->bar->setBackTitle(backTitleFor(i));
        m_stack[i].page->bar->refresh();
    }
    for (const Entry& entry : std::as_const(m_stack))
        entry.page->update();
}

QString CustomNavigationView::backTitleFor(int index) const
{
    return index > 0 && index <= m_stack.size() ? m_stack[index - 1].title : QString();
}

void CustomNavigationView::push(QWidget* screen, QString title)
{
    if (!screen)
        return;
    auto* bar = new PushedBar(title, [this] { pop(); }, nullptr);
    auto* page = new Page(bar, screen, this);
    page->bar = bar;
    const int index = static_cast<int>(m_stack.size());
    bar->setBackTitle(backTitleFor(index));

    Page* covered = m_stack.last().page;
    m_stack.append({page, screen, std::move(title)});

    const int w = width();
    page->setGeometry(rect().translated(w, 0));
    page->show();
    page->raise();
    page->layout()->activate();  // the bar knows its width now, so the back button its text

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

void CustomNavigationView::pop()
{
    if (m_stack.size() <= 1)
        return;
    const Entry leaving = m_stack.takeLast();
    Page* uncovered = m_stack.last().page;
    uncovered->setGeometry(QRect(uncovered->pos(), size()));
    uncovered->show();
    leaving.page->raise();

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

QWidget* CustomNavigationView::visibleView() const
{
    return m_stack.last().screen;
}

QLabel* CustomNavigationView::largeTitleLabel() const
{
    return m_largeTitle;
}

QLineEdit* CustomNavigationView::searchField() const
{
    return m_searchBar->edit();
}

QAbstractButton* CustomNavigationView::clearButton() const
{
    return m_searchBar->clearButton();
}

QAbstractButton* CustomNavigationView::cancelButton() const
{
    return m_searchBar->cancelButton();
}

QWidget* CustomNavigationView::searchBar() const
{
    return m_searchBar;
}

QAbstractButton* CustomNavigationView::backButton() const
{
    const Page* top = m_stack.last().page;
    return top->bar ? top->bar->backButton() : nullptr;
}

QLabel* CustomNavigationView::screenTitleLabel() const
{
    const Page* top = m_stack.last().page;
    return top->bar ? top->bar->titleLabel() : nullptr;
}

void CustomNavigationView::resizeEvent(QResizeEvent* event)
{
    // Screens at rest fill the view; one that is sliding keeps its place on the slide.
    for (const Entry& entry : std::as_const(m_stack))
        entry.page->resize(size());
    if (m_stack.size() == 1)
        m_stack.first().page->move(0, 0);
    QWidget::resizeEvent(event);
}
