#include "ui/navigation/CustomNavigationView.h"

#include <QAbstractButton>
#include <QEvent>
#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>

#include <utility>

#include "core/Fonts.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/accessibility/Focus.h"
#include "ui/navigation/NavigationBarParts.h"
#include "core/Theme.h"

namespace {

constexpr int kSearchRowHeight = 52;  // the search row: the field and its padding
constexpr int kSearchFieldHeight = 36;
constexpr qreal kSearchFieldRadius = 10;
constexpr QSize kSearchSymbolSize{17, 17};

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
        a11y::name(m_edit, QObject::tr("Search"));
        m_frame->setFocusProxy(m_edit);
        m_frame->installEventFilter(this);

        m_clear = new PlainButton(QStringLiteral("multiply.circle.fill"), kSearchSymbolSize, m_frame);
        m_clear->setAccessibleName(QStringLiteral("Clear text"));
        m_clear->installEventFilter(this);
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
        m_cancel->installEventFilter(this);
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

    // Told whenever a search starts (true) or ends (false).
    void setOnActiveChange(std::function<void(bool)> onActiveChange) { m_onActiveChange = std::move(onActiveChange); }

    // The placeholder also describes the field to readers; its name is "Search".
    void setPlaceholder(const QString& text)
    {
        m_edit->setPlaceholderText(text);
        m_edit->setAccessibleDescription(text);
    }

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
    // text change), drops the focus (also from the Cancel button, when the keyboard pressed it)
    // and ends the search.
    void cancel()
    {
        QWidget* focus = QApplication::focusWidget();
        const bool hadFocus = focus && isAncestorOf(focus);
        m_silent = true;
        m_edit->clear();
        m_silent = false;
        view::clearFocusWithin(this);
        m_edit->clearFocus();
        setActive(false);
        if (m_onCancel)
            m_onCancel();
        // From the keyboard, the focus goes on to the first control of what shows (not the field).
        if (hadFocus)
            a11y::handFocus(nullptr, window());
    }

    QLineEdit* edit() const { return m_edit; }
    QAbstractButton* clearButton() const { return m_clear; }
    QAbstractButton* cancelButton() const { return m_cancel; }

protected:
    // The search is active (Cancel shown, the title slid away) from a tap on the field, or a Tab
    // into it, until Cancel (or Escape from the search row). Moving on to the results, by a tap
    // or by Tab, keeps it active. Focus the field gets otherwise (see startsSearch) does not
    // start a search, so the field lets it go: the window is left without a focus, and Tab starts
    // at the field.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_frame && event->type() == QEvent::MouseButtonPress)
            setActive(true);  // the frame hands the focus on to the field
        if (event->type() == QEvent::KeyPress && m_active && (watched == m_edit || watched == m_clear || watched == m_cancel)
            && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
            cancel();
            return true;
        }
        if (watched == m_edit) {
            switch (event->type()) {
            case QEvent::FocusIn:
                if (startsSearch(static_cast<QFocusEvent*>(event)->reason()))
                    setActive(true);
                else if (!m_active)
                    QTimer::singleShot(0, this, [this] {
                        if (m_edit->hasFocus() && !m_active)
                            m_edit->clearFocus();
                    });
                break;
            case QEvent::MouseButtonPress:
                setActive(true);  // a tap on a field that holds the focus already
                break;
            default:
                break;
            }
        }
        return QWidget::eventFilter(watched, event);
    }

    // The user starts a search by clicking into the field or reaching it with the keyboard. Focus
    // that the app hands the field on its own (the window's first focus, the focus given back
    // when an overlay goes) starts none, unless a search is under way: text is in the field.
    bool startsSearch(Qt::FocusReason reason) const
    {
        switch (reason) {
        case Qt::MouseFocusReason:
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
            return true;
        case Qt::ActiveWindowFocusReason:
            return false;
        default:
            return !m_edit->text().isEmpty();
        }
    }

    void setActive(bool active)
    {
        if (active == m_active)
            return;
        m_active = active;
        m_cancel->setVisible(active);
        if (m_onActiveChange)
            m_onActiveChange(active);
    }

private:
    std::function<void(const QString&)> m_onTextChange;
    std::function<void()> m_onCancel;
    std::function<void(bool)> m_onActiveChange;
    SearchFieldFrame* m_frame = nullptr;
    SymbolView* m_icon = nullptr;
    QLineEdit* m_edit = nullptr;
    PlainButton* m_clear = nullptr;
    PlainButton* m_cancel = nullptr;
    bool m_silent = false;
    bool m_active = false;
};

}  // namespace navigation_detail

using navigation_detail::SearchBar;

// The search row is made first, so that the stack can place it under the large title. Its
// closures reach the owner's through copies: an owner may well tear this view down in response,
// and the closure must not be destroyed while it runs.
CustomNavigationView::CustomNavigationView(QWidget* view, QString placeHolder, std::optional<QString> title,
                                           std::function<void()> onCancel,
                                           std::function<void(const QString&)> onSearch, QWidget* parent)
    : CustomNavigationView(view, std::move(placeHolder), std::move(title), std::move(onCancel), std::move(onSearch),
                           new SearchBar(
                               [this](const QString& text) {
                                   if (auto report = m_onSearch)
                                       report(text);
                               },
                               [this] {
                                   if (auto report = m_onCancel)
                                       report();
                               },
                               nullptr),
                           parent)
{
}

CustomNavigationView::CustomNavigationView(QWidget* view, QString placeHolder, std::optional<QString> title,
                                           std::function<void()> onCancel,
                                           std::function<void(const QString&)> onSearch, SearchBar* searchBar,
                                           QWidget* parent)
    : NavigationStack(view, std::move(title), searchBar, parent),
      m_placeHolder(std::move(placeHolder)),
      m_onCancel(std::move(onCancel)),
      m_onSearch(std::move(onSearch)),
      m_searchBar(searchBar)
{
    // While a search is under way it takes the screen: the bar and the large title slide away
    // and the search row moves to the top, with Cancel beside the field.
    m_searchBar->setOnActiveChange([this](bool active) { setTitleBarHidden(active); });
    refresh();
}

CustomNavigationView::~CustomNavigationView() = default;

void CustomNavigationView::update(QString placeHolder, std::optional<QString> title)
{
    m_placeHolder = std::move(placeHolder);
    setTitle(std::move(title));  // refreshes
}

void CustomNavigationView::refresh()
{
    NavigationStack::refresh();
    m_searchBar->setPlaceholder(m_placeHolder);
    m_searchBar->refresh();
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
