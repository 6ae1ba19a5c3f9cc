/*
 * Provides three overlays for saving and reopening generated identities. SaveIdentityAlertView
 * keeps its name field and the bound name in step in both directions; Save hands the name and the
 * current identity to the request view model, empties the name, and in one animated change closes
 * the dialog and turns on the saved check mark. SavedIdentitiesView publishes the view model's
 * saved identities into a keyed list model whose rows are SavedIdentityMenuItemView buttons;
 * tapping a row writes its identity back into the bound identity and closes the list. setNameSpace
 * links the Save and OK buttons to matched-geometry ids in the given space, and the closing
 * animations run in that space too.
 */
#include "identity_ui/SavedIdentitiesViews.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <bit>

#include "core/Fonts.h"
#include "core/StringEx.h"
#include "core/Theme.h"
#include "numbers/RequestViewModel.h"
#include "platform/Haptics.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/motion/Animation.h"
#include "ui/controls/Buttons.h"
#include "ui/effects/CustomBackgroundView.h"
#include "ui/view/Geometry.h"
#include "ui/view/Appearance.h"
#include "ui/accessibility/Focus.h"
#include "ui/motion/Motion.h"
#include "ui/navigation/NavigationBarParts.h"
#include "ui/text/PlainLabel.h"
#include "ui/effects/VisualEffectView.h"

namespace {

constexpr int kCornerRadius = 12;
// Shared height of the Cancel and Save buttons, the list's title box and its OK button.
constexpr int kButtonHeight = 40;
constexpr int kStackSpacing = 8;

// The light haptic tap that Save and Cancel both play.
void softTap()
{
    platform::Haptics::impact(platform::Haptics::Impact::Soft);
}

// The frosted card of the dialog: a regular blur with rounded corners under the content, and a
// faint border drawn over it.
class FrostedCard : public QWidget {
public:
    explicit FrostedCard(QWidget* parent) : QWidget(parent)
    {
        blur = new VisualEffectView(std::nullopt, this);
        blur->setCornerRadius(kCornerRadius);
        // Lowered below every later child, so the card's content always draws above the blur.
        blur->lower();
        view::fillParent(blur);
        border = new Border(this);
        view::fillParent(border);
    }

    // Must be called after the content has been added, because later children stack above earlier
    // ones; the constructor does this once the buttons are in place.
    void raiseBorder() { border->raise(); }

    VisualEffectView* blur = nullptr;

private:
    class Border : public QWidget {
    public:
        explicit Border(QWidget* parent) : QWidget(parent)
        {
            // Lets clicks pass through the border to the field and buttons beneath it.
            setAttribute(Qt::WA_TransparentForMouseEvents);
            view::followAppearance(this, [this] { update(); });
        }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            // Stroked inside the outline.
            p.setPen(QPen(withOpacity(systemColors().label.resolved(), 0.1), 2));
            // With a 2-point pen and a 1-point inset, the whole stroke stays inside the widget.
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kCornerRadius - 1, kCornerRadius - 1);
        }
    };
    Border* border = nullptr;
};

// The name field: its text on a faint rounded box, with room around it.
class NameField : public QLineEdit {
public:
    explicit NameField(QWidget* parent) : QLineEdit(parent)
    {
        setFrame(false);
        setTextMargins(16, 14, 16, 14);
        // The focus frame is turned off; the painted box alone marks the field.
        setAttribute(Qt::WA_MacShowFocusRect, false);
        view::followAppearance(this, [this] { recolor(); });
        recolor();
    }

protected:
    // The box is painted in its own scope so that its QPainter ends before QLineEdit::paintEvent
    // opens one on the same widget, since a widget takes only one active painter at a time.
    void paintEvent(QPaintEvent* event) override
    {
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath box;
            box.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
            p.fillPath(box, withOpacity(systemColors().label.resolved(), 0.1));
        }
        QLineEdit::paintEvent(event);
    }

private:
    void recolor()
    {
        QPalette palette = this->palette();
        // A transparent base lets the painted rounded box show through behind the text.
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::Text, systemColors().label.resolved());
        palette.setColor(QPalette::PlaceholderText, systemColors().secondaryLabel.resolved());
        setPalette(palette);
    }
};

}  // namespace

// ---- SaveIdentityAlertView ----

SaveIdentityAlertView::SaveIdentityAlertView(RequestViewModel* requestVM, Binding<QString> saveNameText,
                                             Binding<bool> saveDialog, Binding<bool> savedCheckMarkAnimation,
                                             Binding<std::optional<FakeIdentity>> fakeIdentity, QWidget* parent)
    : IdentityOverlay(AppearanceColor{withOpacity(Qt::white, 0.5), withOpacity(Qt::black, 0.5)}, parent),
      m_requestVM(requestVM),
      m_saveNameText(std::move(saveNameText)),
      m_saveDialog(std::move(saveDialog)),
      m_savedCheckMarkAnimation(std::move(savedCheckMarkAnimation)),
      m_fakeIdentity(std::move(fakeIdentity))
{
    auto* centre = new QVBoxLayout(this);
    centre->setContentsMargins(0, 0, 0, 0);
    auto* card = new FrostedCard(this);
    m_card = card;
    m_blur = card->blur;
    // The card's padding lies inside its own margins, so the fixed width is the content width plus
    // the padding on both sides.
    m_card->setFixedWidth(kCardWidth + 2 * kCardPadding);
    centre->addWidget(m_card, 0, Qt::AlignCenter);

    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    column->setSpacing(kStackSpacing);
    // The layout adds its spacing only between two widgets: these gaps carry the whole padding.
    column->addSpacing(30);
    m_title = new PlainLabel(kTitle, m_card);
    m_title->setFont(styleFont(TextStyle::Body));
    column->addWidget(m_title);

    m_field = new NameField(m_card);
    m_field->setPlaceholderText(kPlaceholder);
    m_field->setFont(styleFont(TextStyle::Body));
    a11y::name(m_field, kTitle, kPlaceholder);
    // The field takes the focus first, so typing can start as soon as the dialog opens.
    a11y::setPreferredFocus(m_field);
    column->addWidget(m_field);

    column->addSpacing(50);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_cancel = new TextButton(tr("Cancel"), styleFont(TextStyle::Caption), m_card);
    m_cancel->setFixedSize(80, kButtonHeight);
    m_cancel->setFocusPolicy(Qt::StrongFocus);
    buttons->addWidget(m_cancel);
    m_save = new GradientCapsuleButton(tr("Save"), m_card);
    m_save->setFixedHeight(kButtonHeight);
    m_save->setFont(styleFont(TextStyle::Body));
    m_save->setFocusPolicy(Qt::StrongFocus);
    m_save->setSoftShadow(6, QPointF(0, 6), 0.4);
    // With stretch 1, Save takes all the width left after Cancel's fixed 80 points and the 8-point
    // gap.
    buttons->addWidget(m_save, 1);
    column->addLayout(buttons);
    card->raiseBorder();

    // Bound on every change of the text, however it arrives: typed, pasted or set by a reader.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) { m_saveNameText.set(text); });
    connect(m_save, &QAbstractButton::clicked, this, &SaveIdentityAlertView::saveTapped);
    connect(m_cancel, &QAbstractButton::clicked, this, &SaveIdentityAlertView::cancelTapped);
    // Return in the field (or anywhere in the dialog) saves, Escape cancels.
    setKeyButtons(m_save, m_cancel);
    // A name set from outside the dialog reaches the field through this watch.
    m_saveNameText.watch(this, [this] { refresh(); });
    view::followAppearance(this, [this] { refresh(); });
    refresh();
}

QAbstractButton* SaveIdentityAlertView::saveButton() const
{
    return m_save;
}

QAbstractButton* SaveIdentityAlertView::cancelButton() const
{
    return m_cancel;
}

void SaveIdentityAlertView::setNameSpace(QWidget* space)
{
    m_nameSpace = space;
    motion::matchedGeometry(m_save, QStringLiteral("save_button_id"), space);
}

void SaveIdentityAlertView::refresh()
{
    const QString name = m_saveNameText.get();
    // Setting the text only when it differs stops a loop: setText would emit textChanged, which
    // writes the binding and comes back here; it also keeps the cursor in place while the user
    // types.
    if (m_field->text() != name)
        m_field->setText(name);
    const QColor label = systemColors().label.resolved();
    view::setTextColor(m_title, label);
    m_cancel->setTint(withOpacity(label, 0.5));
    m_save->refresh();
    update();
}

void SaveIdentityAlertView::saveTapped()
{
    // The name is taken as typed: a name of spaces is a name.
    const QString name = m_saveNameText.get();
    // An empty name or a missing identity returns silently and leaves the dialog open.
    if (name.isEmpty())
        return;
    const std::optional<FakeIdentity> identity = m_fakeIdentity.get();
    if (!identity)
        return;
    saveIdentity(name, *identity);
}

void SaveIdentityAlertView::saveIdentity(const QString& name, const FakeIdentity& identity)
{
    softTap();
    // Without a view model, nothing is stored, yet the dialog still empties the name and closes.
    if (m_requestVM)
        m_requestVM->saveIdentity(name, identity);
    // The name is emptied before closing, so the field starts blank the next time the dialog
    // opens.
    m_saveNameText.set(QString());
    // Closing, the check mark shows.
    motion::animate(m_nameSpace, [this] {
        m_saveDialog.set(false);
        m_savedCheckMarkAnimation.set(true);
    });
}

void SaveIdentityAlertView::cancelTapped()
{
    softTap();
    motion::animate(m_nameSpace, [this] { m_saveDialog.set(false); });
}

void SaveIdentityAlertView::mousePressEvent(QMouseEvent* event)
{
    // A tap off the field ends editing (it lands here from the backdrop and the card alike).
    if (m_field->hasFocus())
        m_field->clearFocus();
    // The press still goes on to the base overlay's own handling.
    IdentityOverlay::mousePressEvent(event);
}

// ---- SavedIdentityMenuItemView ----

namespace {

// The faint card of a row.
class RowCard : public QWidget {
public:
    // Transparent for the mouse, so a press on the card reaches the row button behind it.
    explicit RowCard(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), 6, 6);
        p.fillPath(card, withOpacity(systemColors().label.resolved(), 0.1));
    }
};

QLabel* rowLabel(QWidget* parent, const QFont& font, bool wrapped = false)
{
    auto* label = new PlainLabel(parent);
    label->setWrapped(wrapped);
    label->setFont(font);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // An ignored horizontal policy stops long text from widening the row; the layout sets the
    // width and wrapped labels grow in height.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

}  // namespace

SavedIdentityMenuItemView::SavedIdentityMenuItemView(QWidget* parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The labels take the text colours of a screen, not of a button.
    setBackgroundRole(QPalette::Window);
    auto* column = new QVBoxLayout(this);
    // The only margin is 10 points under the date line, which separates one row from the next.
    column->setContentsMargins(0, 0, 0, 10);
    column->setSpacing(8);

    m_card = new RowCard(this);
    auto* row = new QHBoxLayout(m_card);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(12);
    m_picture = new RoundedPicture(36, 8, m_card);
    row->addWidget(m_picture);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    // The names as long as they are: a long one wraps.
    m_name = rowLabel(m_card, styleFont(TextStyle::Body, QFont::Bold), true);
    names->addWidget(m_name);
    m_fullName = rowLabel(m_card, styleFont(TextStyle::Caption), true);
    names->addWidget(m_fullName);
    row->addLayout(names, 1);
    column->addWidget(m_card);

    auto* dateLine = new QHBoxLayout;
    dateLine->setSpacing(4);
    dateLine->addStretch(1);
    m_clock = new navigation_detail::SymbolView(QStringLiteral("clock.arrow.circlepath"), QSize(11, 11), this);
    dateLine->addWidget(m_clock);
    m_date = rowLabel(this, systemFont(10));
    // Unlike the other row labels, the date keeps its natural width next to the stretch that
    // pushes it to the right edge.
    m_date->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    dateLine->addWidget(m_date);
    column->addLayout(dateLine);

    view::followAppearance(this, [this] { refresh(); });
}

void SavedIdentityMenuItemView::setSavedIdentity(const IdentityHistory& savedIdentity)
{
    // Kept so that the click handler in SavedIdentitiesView can read the entry this row shows.
    m_entry = savedIdentity;
    m_picture->setName(rawValue(savedIdentity.identity.gender));
    m_name->setText(savedIdentity.name);
    m_fullName->setText(savedIdentity.identity.full_name);
    // Worked out against now at every fill, so the age grows while the app runs.
    const QString age = relativeTimeText(savedIdentity.time);
    m_date->setText(age);
    // Assistive technology hears "name, full name" with the age as the description.
    a11y::name(this, QStringLiteral("%1, %2").arg(savedIdentity.name, savedIdentity.identity.full_name), age);
    refresh();
}

void SavedIdentityMenuItemView::refresh()
{
    const QColor label = systemColors().label.resolved();
    view::setTextColor(m_name, label);
    view::setTextColor(m_fullName, withOpacity(label, 0.7));
    view::setTextColor(m_date, withOpacity(label, 0.5));
    m_clock->setColor(withOpacity(label, 0.5));
    // The card reads the label colour when it paints, so it only needs a repaint.
    m_card->update();
}

void SavedIdentityMenuItemView::paintEvent(QPaintEvent*)
{
    const bool ring = a11y::showsFocusRing(this);
    // When the row is neither pressed nor showing a focus ring, nothing is drawn over the card.
    if (!ring && !isDown())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        p.fillRect(m_card->geometry(), withOpacity(systemColors().label.resolved(), 0.08));
    if (ring)
        a11y::paintFocusRing(p, this, QRectF(m_card->geometry()), 6, themeColors().accentColor.resolved());
}

// ---- SavedIdentitiesView ----

SavedIdentitiesView::SavedIdentitiesView(RequestViewModel* requestVM, Binding<bool> showSavedIdentities,
                                         Binding<std::optional<FakeIdentity>> fakeIdentity, QWidget* parent)
    : IdentityOverlay(AppearanceColor{withOpacity(Qt::black, 0.4), withOpacity(Qt::black, 0.4)}, parent),
      m_requestVM(requestVM),
      m_showSavedIdentities(std::move(showSavedIdentities)),
      m_fakeIdentity(std::move(fakeIdentity))
{
    // All the padding leaves, up to 600 x 800, in the middle: the panel takes the room first,
    // the stretches what it cannot.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(50, 140, 50, 140);
    auto* across = new QHBoxLayout;
    auto* panel = new QWidget(this);
    panel->setMaximumSize(600, 800);
    across->addStretch(1);
    // For example, a window 1000 wide leaves 900 after the margins; the panel stops at 600 and
    // each stretch takes 150.
    across->addWidget(panel, 1000);
    across->addStretch(1);
    outer->addStretch(1);
    outer->addLayout(across, 1000);
    outer->addStretch(1);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* titleBox = new CustomBackgroundView(std::nullopt, panel);
    titleBox->setClipShape(RoundedCorner{kCornerRadius});
    titleBox->setFixedHeight(kButtonHeight);
    auto* titleRow = new QVBoxLayout(titleBox);
    titleRow->setContentsMargins(0, 0, 0, 0);
    m_title = new PlainLabel(kTitle, titleBox);
    m_title->setFont(styleFont(TextStyle::Body, QFont::Bold));
    m_title->setAlignment(Qt::AlignCenter);
    a11y::setRole(m_title, QAccessible::Heading);
    a11y::name(m_title, kTitle);
    titleRow->addWidget(m_title);
    column->addWidget(titleBox);

    auto* listBox = new CustomBackgroundView(std::nullopt, panel);
    listBox->setClipShape(RoundedCorner{kCornerRadius});
    auto* listLayout = new QVBoxLayout(listBox);
    listLayout->setContentsMargins(0, 0, 0, 0);
    // Rows are matched across publishes by keyOf, so an entry that stays in the list keeps its
    // row.
    m_model = new KeyedListModel<IdentityHistory>(&SavedIdentitiesView::keyOf, this);
    m_list = new Rows(
        m_model,
        [this](const IdentityHistory&) {
            auto* row = new SavedIdentityMenuItemView;
            // The row is read when it is clicked, so after it is rebound to another entry it
            // restores that newer entry.
            connect(row, &QAbstractButton::clicked, this, [this, row] { restoreIdentity(row->savedIdentity()); });
            return row;
        },
        [](SavedIdentityMenuItemView& row, const IdentityHistory& entry) { row.setSavedIdentity(entry); }, listBox);
    m_list->setAccessibleName(kTitle);
    m_list->setSpacing(kStackSpacing);
    m_list->setListMargins(QMargins(16, 16, 16, 16));
    m_list->setEstimatedRowHeight(70);
    listLayout->addWidget(m_list);
    column->addWidget(listBox, 1);

    m_ok = new GradientButton(tr("OK"), panel);
    m_ok->setFont(styleFont(TextStyle::Body));
    m_ok->setCornerRadius(kCornerRadius);
    m_ok->setFixedHeight(kButtonHeight);
    // The OK button's shadow colour is set once here and is not recoloured on appearance changes.
    m_ok->setShadow(themeColors().mainDarkColor, 0.4, 6, 6);
    column->addWidget(m_ok);
    connect(m_ok, &QAbstractButton::clicked, this,
            [this] { motion::animate(m_nameSpace, [this] { m_showSavedIdentities.set(false); }); });
    // Escape closes the list; Return presses what has the focus: a row opens its identity, "OK"
    // closes.
    setKeyButtons(nullptr, m_ok);

    if (m_requestVM)
        connect(m_requestVM, &RequestViewModel::savedIdentitiesChanged, this, &SavedIdentitiesView::refresh);
    view::followAppearance(this, [this] {
        refresh();
        // Rebinding the rows recolours them as well, since setSavedIdentity ends in refresh.
        m_list->updateRows();
    });
    refresh();
}

QString SavedIdentitiesView::keyOf(const IdentityHistory& entry)
{
    // The whole value: equal entries share a key and are told apart by their order. The time goes
    // in by its bits, exact and far cheaper than its shortest decimal form (every entry of a long
    // list is keyed on each publish).
    return QStringLiteral("%1\u001f%2\u001f%3\u001f%4")
        .arg(entry.name, QString::number(std::bit_cast<quint64>(entry.time), 16), entry.identity.id,
             QString::number(qHash(entry.identity)));
}

QAbstractButton* SavedIdentitiesView::okButton() const
{
    return m_ok;
}

void SavedIdentitiesView::setNameSpace(QWidget* space)
{
    m_nameSpace = space;
    // Only one button is linked per view: Save in the save dialog, OK here.
    motion::matchedGeometry(m_ok, QStringLiteral("history_button_id"), space);
}

void SavedIdentitiesView::restoreIdentity(const IdentityHistory& entry)
{
    // Sets the identity and closes the list in one animated change.
    motion::animate(m_nameSpace, [&] {
        m_fakeIdentity.set(entry.identity);
        m_showSavedIdentities.set(false);
    });
}

void SavedIdentitiesView::refresh()
{
    view::setTextColor(m_title, themeColors().labelColor.resolved());
    if (m_requestVM)
        m_model->publish(m_requestVM->savedIdentities());
}

void SavedIdentitiesView::showEvent(QShowEvent* event)
{
    IdentityOverlay::showEvent(event);
    // The current saved list is published again before the rows are rebound.
    refresh();
    // The ages are worked out again at every showing.
    m_list->updateRows();
}
