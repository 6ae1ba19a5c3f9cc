/*
 * Holds the app-wide appearance in an atomic and builds the theme's colour set, gradient list and
 * font set once each, on first use, from fixed values. Colours that differ by appearance are kept
 * as light and dark pairs, and gradientPairs derives its pairs from the colour set's gradient
 * list.
 */
#include "ui/Theme.h"

#include <atomic>

namespace {

// Release on store and acquire on load let a thread that reads the appearance also see what was
// written before it was set.
std::atomic<Appearance> g_appearance{Appearance::Light};

// An opaque colour from 0-255 components.
QColor rgb(int r, int g, int b)
{
    return QColor(r, g, b);
}

AppearanceColor pair(QColor light, QColor dark)
{
    return AppearanceColor{std::move(light), std::move(dark)};
}

ThemeColors makeThemeColors()
{
    ThemeColors c;
    // The named colours: a cool, quiet base with an indigo-to-violet main gradient.
    c.background = pair(rgb(244, 245, 250), rgb(16, 17, 22));
    c.cardColor = pair(rgb(255, 255, 255), rgb(30, 32, 40));
    c.primary = pair(rgb(28, 30, 38), rgb(240, 241, 246));
    c.secondary = pair(rgb(110, 114, 128), rgb(152, 156, 170));
    c.accentColor = pair(rgb(88, 86, 214), rgb(125, 122, 255));
    c.mainLightColor = pair(rgb(102, 126, 234), rgb(122, 142, 240));
    c.mainDarkColor = pair(rgb(118, 75, 162), rgb(96, 58, 140));
    c.labelColor = pair(rgb(0, 0, 0), rgb(255, 255, 255));

    c.grayColor = rgb(138, 141, 149);
    c.lightGrayColor = rgb(195, 195, 195);
    c.tealColor = rgb(14, 210, 180);
    c.orangeColor = rgb(255, 173, 15);
    c.yellowColor = rgb(255, 204, 38);
    c.amberColor = rgb(255, 192, 72);

    c.gradientColors = {
        {rgb(247, 180, 44), rgb(255, 78, 0)},    {rgb(197, 238, 124), rgb(103, 227, 157)},
        {rgb(137, 247, 254), rgb(102, 166, 255)}, {rgb(253, 157, 171), rgb(254, 70, 140)},
        {rgb(81, 247, 171), rgb(69, 213, 223)},   {rgb(48, 207, 208), rgb(51, 8, 103)},
        {rgb(110, 232, 241), rgb(53, 160, 241)},  {rgb(253, 198, 141), rgb(248, 147, 244)},
        {rgb(240, 147, 251), rgb(245, 87, 108)},  {rgb(254, 225, 64), rgb(250, 112, 154)},
        {rgb(102, 126, 234), rgb(118, 75, 162)},
    };
    return c;
}

FontStyle font(qreal size, QFont::Weight weight)
{
    return FontStyle{systemFontFamily(), size, weight};
}

}  // namespace

Appearance appearance()
{
    return g_appearance.load(std::memory_order_acquire);
}

void setAppearance(Appearance a)
{
    g_appearance.store(a, std::memory_order_release);
}

const QList<ThemeColors::GradientPair>& ThemeColors::gradientPairs()
{
    // Built once from the palette, which never changes.
    static const QList<GradientPair> pairs = [] {
        QList<GradientPair> out;
        const QList<QList<QColor>>& entries = themeColors().gradientColors;
        out.reserve(entries.size());
        for (const QList<QColor>& entry : entries)
            out.append({entry.first(), entry.last()});
        return out;
    }();
    return pairs;
}

const ThemeColors& themeColors()
{
    // A function-local static is built once, on the first call, even when several threads call at
    // the same time.
    static const ThemeColors colors = makeThemeColors();
    return colors;
}

QFont FontStyle::toFont() const
{
    QFont f(family);
    f.setPointSizeF(pointSize);
    f.setWeight(weight);
    return f;
}

QString systemFontFamily()
{
    return QStringLiteral("Inter");
}

const ThemeFonts& themeFonts()
{
    // Seven styles in the order ThemeFonts lists its fields; sizes are points, applied by toFont
    // through setPointSizeF.
    static const ThemeFonts fonts{
        font(24, QFont::ExtraBold), font(20, QFont::Bold),  font(16, QFont::Bold),    font(16, QFont::ExtraBold),
        font(12, QFont::Light),     font(14, QFont::Normal), font(15, QFont::Normal),
    };
    return fonts;
}

// Every two gradients whose colours are both valid hash alike, whatever their components.
size_t qHash(const GradientColor& g, size_t seed) noexcept
{
    // QColor compares an Rgb colour and its ExtendedRgb form with a tolerance, so no hash of the
    // components can agree with its equality; validity is what both equal values share.
    return qHashMulti(seed, g.color_1.isValid(), g.color_2.isValid());
}

QLinearGradient orangeGradient()
{
    QLinearGradient g(0.0, 0.0, 0.0, 1.0);
    // In object mode, 0 to 1 spans the filled shape's bounding box, so the gradient runs from the
    // top to the bottom of whatever it fills.
    g.setCoordinateMode(QGradient::ObjectMode);
    g.setColorAt(0.0, rgb(255, 195, 61));
    g.setColorAt(1.0, rgb(243, 129, 63));
    return g;
}
