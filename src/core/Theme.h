#pragma once

#include <QColor>
#include <QFont>
#include <QHashFunctions>
#include <QLinearGradient>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

// The app's look as plain values: the palette, the avatar gradients, the fonts and the layout
// constants. Every value is built once, on first read, and is immutable afterwards, so it may be
// read from any thread. Nothing here needs a running GUI.

// Light or dark appearance. Qt has no portable colour-scheme query, so the app keeps its own
// switch: light until told otherwise. Reading and setting it are safe from any thread.
enum class Appearance { Light, Dark };
Appearance appearance();
void setAppearance(Appearance appearance);

// Announces every change of the appearance, on the main thread: views connect their refresh()
// to appearanceChanged.
class AppearanceNotifier : public QObject {
    Q_OBJECT
public:
    // The instance of the process, made on first use and living on the main thread.
    static AppearanceNotifier& instance();
signals:
    void appearanceChanged(Appearance appearance);

private:
    AppearanceNotifier() = default;
};

// A colour that follows the appearance: one value for light, one for dark.
struct AppearanceColor {
    QColor light;
    QColor dark;

    QColor resolved(Appearance a) const { return a == Appearance::Dark ? dark : light; }
    // The value for the appearance in force at the time of the call.
    QColor resolved() const { return resolved(appearance()); }

    bool operator==(const AppearanceColor&) const = default;
};

// `color` with its opacity multiplied by `opacity` (0 to 1): the same colour, seen through.
QColor withOpacity(QColor color, qreal opacity);
// The relative luminance of `color` (its opacity left aside), from 0 (black) to 1 (white), as the
// contrast of text and marks is judged.
double luminance(const QColor& color);
// The contrast ratio of two colours, from 1 (the same) to 21 (black and white).
double contrast(const QColor& a, const QColor& b);

// The palette that nearly every view reads.
struct ThemeColors {
    AppearanceColor background;      // the screen background
    AppearanceColor cardColor;       // the card background
    AppearanceColor primary;
    AppearanceColor secondary;
    AppearanceColor accentColor;
    AppearanceColor mainLightColor;  // light end of the app's main gradient
    AppearanceColor mainDarkColor;   // dark end of the main gradient
    AppearanceColor labelColor;      // body text
    QColor grayColor;
    QColor lightGrayColor;
    QColor tealColor;
    QColor orangeColor;
    QColor yellowColor;
    QColor amberColor;
    // The eleven avatar gradients, each exactly two colours (first, second).
    QList<QList<QColor>> gradientColors;

    using GradientPair = std::pair<QColor, QColor>;

    // One (first, second) pair per entry of `gradientColors`, in the same order, built once. Its
    // size is the one count that avatar gradient indices wrap at.
    static const QList<GradientPair>& gradientPairs();
};

// The one palette of the process, from the bundled colour table.
const ThemeColors& themeColors();

// The tint of every control that keeps the default one (text and bar buttons, links, the back
// chevron, the buttons of the app's alerts): the app's accent colour, light and dark. A control
// that is given a colour of its own keeps that.
const AppearanceColor& defaultTint();

// Where the palette takes its named colours from; none for a name the table lacks.
using NamedColorLookup = std::function<std::optional<AppearanceColor>(const QString&)>;
// A palette built from `lookup` (the app uses the bundled table; tests pass their own).
ThemeColors makeThemeColors(const NamedColorLookup& lookup);
// A named colour of the bundled colour table.
std::optional<AppearanceColor> namedColor(const QString& name);

// The platform's own colours, which follow the appearance.
struct SystemColors {
    AppearanceColor label;
    AppearanceColor secondaryLabel;
    AppearanceColor blue;
    AppearanceColor red;
    AppearanceColor orange;
    AppearanceColor green;
    AppearanceColor purple;
    AppearanceColor gray;
    AppearanceColor fill;
    AppearanceColor separator;  // the hairline between the rows of a list or the buttons of an alert
};
const SystemColors& systemColors();

// One font of the set, as data: family, size in points and weight.
struct FontStyle {
    QString family;
    qreal pointSize = 0;
    QFont::Weight weight = QFont::Normal;

    QFont toFont() const;

    bool operator==(const FontStyle&) const = default;
};

// The family that stands in for the platform's system font.
QString systemFontFamily();

// The fonts of the in-house banner.
struct ThemeFonts {
    FontStyle heavy24;
    FontStyle bold20;
    FontStyle bold16;
    FontStyle heavy16;
    FontStyle light12;
    FontStyle regular14;
    FontStyle regular15;
};

const ThemeFonts& themeFonts();

// A pair of colours.
struct GradientColor {
    QColor color_1;
    QColor color_2;

    bool operator==(const GradientColor&) const = default;
};
size_t qHash(const GradientColor& g, size_t seed = 0) noexcept;

// The orange button gradient: RGB 255, 195, 61 at the top to RGB 243, 129, 63 at the bottom, in
// the painted object's own unit square. A new gradient on every call.
QLinearGradient orangeGradient();

// The app's main gradient in the appearance in force, running from its dark colour at `dark` to its
// light colour at `light`.
QLinearGradient mainGradient(QPointF dark, QPointF light);

// Horizontal padding of the number screens and the ad layouts, in points.
inline constexpr double horizontalPadding = 16.0;
