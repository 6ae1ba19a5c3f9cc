/*
 * Builds and presents the two prompts for taking a number. Each present function returns the
 * prompt when presentOver succeeds, and null when it fails. The limit alert's buttons must reach
 * the alert they belong to, so they go through a shared pointer that is filled in after the alert
 * is made.
 */
#include "numbers_ui/NumberPrompts.h"

#include <QPointer>

#include <memory>

#include "core/StringEx.h"
#include "ui/prompts/SystemPrompts.h"

namespace {

constexpr double kLimitAlertReduceBy = 40;
constexpr double kLimitAlertIconHeight = 94;

}  // namespace

QString numberConfirmationTitle(const Country& country, const QString& number)
{
    // The number is laid into the country's mask with 'X' as the placeholder.
    return QStringLiteral("That's a lovely number \n") + StringEx::applyingMask(number, country.format, QLatin1Char('X'));
}

prompts::ActionSheetView* presentNumberConfirmation(QWidget* over, const Country& country, const QString& number,
                                                    std::function<void()> choose, std::function<void()> cancelled)
{
    auto* sheet = new prompts::ActionSheetView(numberConfirmationTitle(country, number),
                                               QObject::tr("Just confirm your choice"),
                                               {{QObject::tr("Choose this Number"), std::move(choose)}},
                                               std::move(cancelled));
    // Null when presentOver fails.
    return sheet->presentOver(over) ? sheet : nullptr;
}

AlertItem limitAlertItem(bool withCover)
{
    AlertItem item;
    // Without the cover, the item's image keeps its default.
    if (withCover)
        item.image = QStringLiteral("limit_cover");
    // The title is upper-cased after translation.
    item.title = QObject::tr("Limit Reached").toUpper();
    item.subtitle = QObject::tr("Watch a video to increase\nphone numbers limit");
    item.mainButtonTitle = QObject::tr("Watch");
    item.cancelButtonTitle = QObject::tr("Cancel");
    return item;
}

CustomAlertView* presentLimitAlert(QWidget* over, bool withCover, std::function<void()> watch,
                                   std::function<void()> cancelled)
{
    // The buttons close the alert they belong to, which exists only once it is made.
    auto alert = std::make_shared<QPointer<CustomAlertView>>();
    auto* made = new CustomAlertView(
        kLimitAlertReduceBy, limitAlertItem(withCover), kLimitAlertIconHeight,
        [alert, watch = std::move(watch)] {
            // The isClosing check keeps a second tap during closing from starting another close.
            if (*alert && !(*alert)->isClosing())
                (*alert)->close(watch);
        },
        [alert, cancelled = std::move(cancelled)] {
            if (*alert && !(*alert)->isClosing())
                (*alert)->close(cancelled);
        });
    *alert = made;
    // The pointer is filled before presentOver, so by the time a button can be tapped it holds the
    // alert.
    return made->presentOver(over) ? made : nullptr;
}
