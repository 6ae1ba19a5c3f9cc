#pragma once

#include <QString>
#include <QWidget>

#include <functional>

#include "numbers/Records.h"
#include "ui/prompts/CustomAlertView.h"

namespace prompts {
class ActionSheetView;
}

// The two prompts of taking a number, shared by every screen that offers numbers.

// The confirmation sheet's title: "That's a lovely number \n" and the number laid into the
// country's display mask.
QString numberConfirmationTitle(const Country& country, const QString& number);

// Presents the sheet that confirms taking `number` of `country` over `over`'s window: the title
// above, "Just confirm your choice", "Choose this Number" (runs `choose` once the sheet is gone)
// and Cancel (runs `cancelled`). Null when `over` presents something already.
prompts::ActionSheetView* presentNumberConfirmation(QWidget* over, const Country& country, const QString& number,
                                                    std::function<void()> choose, std::function<void()> cancelled = {});

// The limit alert: "LIMIT REACHED", "Watch a video to increase\nphone numbers limit", "Watch" and
// "Cancel"; with the picture "limit_cover" above the card, or the round app icon without it.
AlertItem limitAlertItem(bool withCover);

// Presents the limit alert (260 points high, icon 94) over `over`'s window. "Watch" closes it and
// then runs `watch`; "Cancel" closes it and then runs `cancelled`. Null when `over` presents
// something already.
CustomAlertView* presentLimitAlert(QWidget* over, bool withCover, std::function<void()> watch,
                                   std::function<void()> cancelled = {});
