/*
 * Builds and fills the Identity tab's results. GeneratedResultsView lays out the picture and tags,
 * then the name and address, then five ExtraInfoBuilder sections; each section is an optional
 * header over a SectionCard holding IDExtraInfoCardView rows. setFakeIdentity and setConditions
 * compare against the stored value and, on a change, refill the existing widgets, making or
 * deleting rows and tags only when a count changes. Every tap goes through the shared copy helper,
 * which copies the stored text rather than the shown one. Each view re-resolves its colours in
 * refresh, which runs at construction and again on every appearance change.
 */
#include "identity_ui/GeneratedResultsView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/Fonts.h"
#include "core/StringEx.h"
#include "core/Theme.h"
#include "identity_ui/IdentityWidgets.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/indicators/CopyViewModel.h"
#include "ui/view/Appearance.h"
#include "ui/navigation/NavigationBarParts.h"
#include "ui/text/PlainLabel.h"

namespace {

// Measures in points for the results layout: kCardRadius rounds the section cards, and
// kValuePadding is the room inside each value's capsule.
constexpr int kHorizontalPadding = 16;
constexpr int kCardRadius = 25;
constexpr int kCardPadding = 16;
constexpr int kRowSpacing = 10;
constexpr int kSectionSpacing = 6;
constexpr int kValuePadding = 10;

// The rounded card behind a section's rows, in the card colour.
class SectionCard : public QWidget {
public:
    explicit SectionCard(QWidget* parent) : QWidget(parent)
    {
        // The card colour is resolved at paint time, so an appearance change only needs a repaint.
        view::followAppearance(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), kCardRadius, kCardRadius);
        p.fillPath(card, themeColors().cardColor.resolved());
    }
};

void copy(const QPointer<CopyViewModel>& model, const QString& text)
{
    // QPointer turns null once the view model is destroyed, so a tap after that copies nothing.
    if (model)
        model->copy(text);
}

}  // namespace

// ---- IDExtraInfoCardView ----

IDExtraInfoCardView::IDExtraInfoCardView(CopyViewModel* copyVM, QWidget* parent) : QWidget(parent), m_copyVM(copyVM)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kRowSpacing);
    m_title = new PlainLabel(this);
    m_title->setFont(systemFont(10));
    // Maximum horizontally: the title keeps its text width and leaves the rest of the row to the
    // value.
    m_title->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    row->addWidget(m_title);
    m_value = new TapToCopyText(this);
    m_value->setFont(systemFont(12));
    m_value->setMaxLines(2);
    m_value->setPadding(kValuePadding);
    m_value->setTextAlignment(Qt::AlignCenter);
    // The value takes the stretch and reports height for width, so a value that wraps to two lines
    // makes the row taller instead of being squeezed.
    QSizePolicy stretch(QSizePolicy::Expanding, QSizePolicy::Preferred);
    stretch.setHeightForWidth(true);
    m_value->setSizePolicy(stretch);
    row->addWidget(m_value, 1);
    // The whole value is copied, however much of it shows.
    connect(m_value, &QAbstractButton::clicked, this, [this] { copy(m_copyVM, m_item.content); });
    view::followAppearance(this, [this] { refresh(); });
    refresh();
}

void IDExtraInfoCardView::setExtraItem(const ExtraInfo& item)
{
    // An unchanged item returns early, so repeated fills with the same data relabel nothing.
    if (item == m_item)
        return;
    m_item = item;
    m_title->setText(item.title);
    m_value->setShownText(item.content);
    // This must come after setShownText, which names the button by its text alone; this call
    // replaces that name with one that also carries the title.
    a11y::name(m_value, item.content, item.title);
}

void IDExtraInfoCardView::refresh()
{
    // The title is drawn at 70% of the label colour and the capsule at 8%. Both are recomputed
    // here, so they follow the light and dark appearances.
    const QColor label = themeColors().labelColor.resolved();
    view::setTextColor(m_title, withOpacity(label, 0.7));
    m_value->setTextColor(label);
    m_value->setCapsule(withOpacity(label, 0.08));
}

// ---- ExtraInfoBuilder ----

ExtraInfoBuilder::ExtraInfoBuilder(CopyViewModel* copyVM, std::optional<QString> headerTitle,
                                   std::optional<QString> headerIcon, QWidget* parent)
    : QWidget(parent), m_copyVM(copyVM)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSectionSpacing);

    // A header needs both a title and an icon. With either missing, the section is the bare card
    // and m_header stays null, which refresh checks.
    if (headerTitle && headerIcon) {
        m_header = new QWidget(this);
        auto* header = new QHBoxLayout(m_header);
        header->setContentsMargins(0, 0, 0, 0);
        header->setSpacing(kSectionSpacing);
        m_headerSymbol = new navigation_detail::SymbolView(*headerIcon, QSize(17, 17), m_header);
        header->addWidget(m_headerSymbol);
        // The label shows the title in capitals, while readers hear it as given.
        m_headerLabel = new PlainLabel(headerTitle->toUpper(), m_header);
        m_headerLabel->setFont(systemFont(13));
        header->addWidget(m_headerLabel, 1);
        a11y::setRole(m_headerLabel, QAccessible::Heading);
        a11y::name(m_headerLabel, *headerTitle);
        column->addWidget(m_header);
    }

    // Rows are children of the card, so they sit on its rounded background, 16 points in from each
    // edge.
    m_card = new SectionCard(this);
    m_rowsLayout = new QVBoxLayout(m_card);
    m_rowsLayout->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    m_rowsLayout->setSpacing(kRowSpacing);
    // The card stands 16 points in from the header's leading edge.
    auto* inset = new QHBoxLayout;
    inset->setContentsMargins(kCardPadding, 0, 0, 0);
    inset->addWidget(m_card);
    column->addLayout(inset);

    view::followAppearance(this, [this] { refresh(); });
    refresh();
}

void ExtraInfoBuilder::setExtrasInfo(const QList<ExtraInfo>& entries)
{
    // Rows are refilled in place; only a change in their number makes or removes one.
    while (m_rows.size() < entries.size()) {
        auto* row = new IDExtraInfoCardView(m_copyVM, m_card);
        m_rowsLayout->addWidget(row);
        m_rows << row;
    }
    while (m_rows.size() > entries.size())
        delete m_rows.takeLast();
    // Example: 2 rows and 3 entries make one new row; 5 rows and 3 entries delete the last two.
    // Either way the first rows are refilled through setExtraItem, which skips any row that is
    // unchanged.
    for (qsizetype i = 0; i < entries.size(); ++i)
        m_rows.at(i)->setExtraItem(entries.at(i));
}

void ExtraInfoBuilder::refresh()
{
    // Untitled sections have no header widgets to recolour.
    if (!m_header)
        return;
    const QColor accent = themeColors().accentColor.resolved();
    m_headerSymbol->setColor(accent);
    view::setTextColor(m_headerLabel, accent);
}

// ---- GeneratedResultsView ----

GeneratedResultsView::GeneratedResultsView(CopyViewModel* copyVM, QWidget* parent) : QWidget(parent), m_copyVM(copyVM)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kHorizontalPadding, 0, kHorizontalPadding, 0);
    column->setSpacing(kSpacing);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    // Side 80 and radius 80 × 0.5 × 0.8 = 32: the corners round to 80% of a circle's radius, so
    // the picture is a rounded square rather than a disc.
    m_picture = new RoundedPicture(kIconSize, kIconSize * 0.5 * 0.8, this);
    header->addWidget(m_picture, 0, Qt::AlignVCenter);
    // The stretch pushes the tag row to the far end of the header, away from the picture.
    header->addStretch(1);
    m_tagRow = new QHBoxLayout;
    m_tagRow->setSpacing(2);
    header->addLayout(m_tagRow, 0);
    column->addLayout(header);

    auto* person = new QVBoxLayout;
    person->setSpacing(8);
    m_name = new TapToCopyText(this);
    m_name->setFont(systemFont(40, QFont::Bold));
    person->addWidget(m_name);
    person->addSpacing(12);
    auto* address = new QHBoxLayout;
    address->setSpacing(8);
    m_pin = new navigation_detail::SymbolView(QStringLiteral("mappin.and.ellipse"), QSize(22, 22), this);
    // The pin is top-aligned, so it stays beside the first line when the address wraps.
    address->addWidget(m_pin, 0, Qt::AlignTop);
    m_address = new TapToCopyText(this);
    m_address->setFont(systemFont(20, QFont::Bold));
    address->addWidget(m_address, 1);
    person->addLayout(address);
    column->addLayout(person);
    // A gap of its own, with the column's spacing on both sides of it (the layout puts its spacing
    // only between widgets, so the gap carries the second one).
    column->addSpacing(kSpacing + kSpacing);

    struct Header {
        std::optional<QString> title;
        std::optional<QString> icon;
    };
    // This order is screen order and fixes the indices that setFakeIdentity fills. The first entry
    // has neither title nor icon, so that section is untitled.
    const QList<Header> headers{
        {std::nullopt, std::nullopt},
        {QStringLiteral("Phone"), QStringLiteral("iphone.homebutton")},
        {QStringLiteral("Body Features"), QStringLiteral("person.fill")},
        {QStringLiteral("Internet"), QStringLiteral("globe")},
        {QStringLiteral("Other"), QStringLiteral("info.circle.fill")},
    };
    for (const Header& h : headers) {
        auto* section = new ExtraInfoBuilder(copyVM, h.title, h.icon, this);
        column->addWidget(section);
        m_sections << section;
    }

    // The name and the address are copied as stored: the name without its line break.
    connect(m_name, &QAbstractButton::clicked, this, [this] { copy(m_copyVM, m_identity.full_name); });
    connect(m_address, &QAbstractButton::clicked, this, [this] { copy(m_copyVM, m_identity.address); });

    view::followAppearance(this, [this] { refresh(); });
    refresh();
}

void GeneratedResultsView::setFakeIdentity(const FakeIdentity& identity)
{
    // An equal identity refills nothing.
    if (identity == m_identity)
        return;
    m_identity = identity;
    // The picture is the bundled image named by the gender's raw value; setName clears its cache
    // only when that name changes.
    m_picture->setName(rawValue(identity.gender));
    m_name->setShownText(StringEx::firstWordOnOwnLine(identity.full_name));
    // This is set after setShownText, so readers hear the full name as stored rather than the
    // broken text.
    a11y::name(m_name, identity.full_name);
    m_address->setShownText(identity.address);
    // Screen order: "Body Features" before "Internet".
    m_sections.at(0)->setExtrasInfo(identity.more_section);
    m_sections.at(1)->setExtrasInfo(identity.phone_section);
    m_sections.at(2)->setExtrasInfo(identity.body_section);
    m_sections.at(3)->setExtrasInfo(identity.internet_section);
    m_sections.at(4)->setExtrasInfo(identity.other_section);
}

void GeneratedResultsView::setConditions(const QStringList& conditions)
{
    if (conditions == m_conditions)
        return;
    m_conditions = conditions;
    // Tags are reused the same way as a section's rows: they are made or deleted only to match the
    // count, then relabelled in order.
    while (m_tags.size() < conditions.size()) {
        auto* tag = new TagView(this);
        m_tagRow->addWidget(tag);
        m_tags << tag;
    }
    while (m_tags.size() > conditions.size())
        delete m_tags.takeLast();
    for (qsizetype i = 0; i < conditions.size(); ++i)
        m_tags.at(i)->setText(conditions.at(i));
}

void GeneratedResultsView::refresh()
{
    // The name uses the full label colour, the address 60% of it, and the pin the accent colour.
    const QColor label = systemColors().label.resolved();
    m_name->setTextColor(label);
    m_address->setTextColor(withOpacity(label, 0.6));
    m_pin->setColor(themeColors().accentColor.resolved());
    // Tags resolve their colours while painting, so a repaint is enough.
    for (TagView* tag : std::as_const(m_tags))
        tag->update();
}
