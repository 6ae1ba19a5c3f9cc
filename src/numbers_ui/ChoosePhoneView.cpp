/*
 * Builds the country-choice screen from a full-size background, a dotted map, and a country list
 * that carries the hint line as its header and sends taps to openCountry. The search binding is
 * applied to the list once when the view is built and again on each change. The map is placed
 * again on every resize, move and show, so it keeps spanning the window's full height from the
 * window's top edge. It is then lowered under the list, with the background lowered beneath it.
 */
#include "numbers_ui/ChoosePhoneView.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/Fonts.h"
#include "core/Theme.h"
#include "numbers_ui/CountryList.h"
#include "numbers_ui/DottedMapHeader.h"
#include "numbers_ui/CountryLink.h"
#include "ui/effects/CustomBackgroundView.h"
#include "ui/view/Geometry.h"
#include "ui/view/Appearance.h"
#include "ui/text/PlainLabel.h"

namespace {

// The hint line above the sections.
QWidget* makeHintLine()
{
    auto* hint = new QWidget;
    auto* column = new QVBoxLayout(hint);
    // Equal top and bottom margins of horizontalPadding keep the hint clear of the first section
    // and of whatever stands above the list.
    column->setContentsMargins(0, int(horizontalPadding), 0, int(horizontalPadding));
    auto* label = new PlainLabel(QObject::tr("No wories, you can change it later."), hint);
    label->setFont(systemFont(18));
    label->setAlignment(Qt::AlignHCenter);
    label->setWrapped(true);
    column->addWidget(label);
    // The colour is passed as a function giving the label colour at 40 % opacity, not as a fixed
    // colour.
    view::keepTextColor(label, [] { return withOpacity(systemColors().label.resolved(), 0.4); });
    return hint;
}

}  // namespace

ChoosePhoneView::ChoosePhoneView(NumbersEnvironment env, Binding<QString> searchTerm, QWidget* parent)
    : QWidget(parent), m_env(std::move(env)), m_searchTerm(std::move(searchTerm))
{
    m_background = new CustomBackgroundView(Qt::Edges(Qt::TopEdge | Qt::BottomEdge | Qt::LeftEdge | Qt::RightEdge), this);
    view::fillParent(m_background);
    m_map = new DottedMapHeader(this);
    m_map->setOpacity(kMapOpacity);

    m_hint = makeHintLine();
    // The hint widget goes to the list rather than into a layout of this view, and the list's tap
    // callback leads to openCountry.
    m_list = new CountryListView(m_env, m_hint, [this](const Country& country) { openCountry(country); }, this);
    view::fillParent(m_list);

    m_link = new CountryLink(this, m_env, true);
    // The current term is applied before the watch is set up; the watch then keeps the list in
    // step with later edits.
    m_list->setSearchTerm(m_searchTerm.get());
    m_searchTerm.watch(this, [this] { m_list->setSearchTerm(m_searchTerm.get()); });
}

void ChoosePhoneView::openCountry(const Country& country)
{
    m_link->open(country);
}

void ChoosePhoneView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeMap();
}

void ChoosePhoneView::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    placeMap();
}

void ChoosePhoneView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    placeMap();
}

void ChoosePhoneView::placeMap()
{
    // The maps lie over the whole screen, the bars above this view included, so that they
    // stand around the screen's middle; the part under the bars is not drawn.
    const QWidget* screen = window();
    // When this view starts 100 px below the window's top, top is 100 and the map is placed at y =
    // -100, so it begins at the window's top edge.
    const int top = screen == this ? 0 : mapTo(screen, QPoint(0, 0)).y();
    const int w = std::min(width(), kMapMaximumWidth);
    // With an 800 px wide view, w is capped at 600 and x is (800 - 600) / 2 = 100, which centres
    // the map.
    m_map->setGeometry((width() - w) / 2, -top, w, screen->height());
    m_map->lower();
    // Lowering the background after the map leaves it at the bottom of the stack, with the map
    // above it and the list above both.
    m_background->lower();
}
