#pragma once

#include <QRectF>
#include <QString>

class QPainter;

// A country's flag as the number screens draw it: the bundled picture named after the country
// (its name lower-cased, every blank turned into "-"), filling a rounded frame and cut to it, on
// the system blue that shows where the picture is missing. Each flag is drawn once per size and
// density and then copied.
class CountryFlag {
public:
    static constexpr qreal kWidth = 45;
    static constexpr qreal kHeight = 30;
    static constexpr qreal kCornerRadius = 4;

    // "United States" gives "united-states".
    static QString imageName(const QString& countryName);

    void setCountryName(const QString& countryName);
    const QString& name() const { return m_name; }

    // Paints the flag into `frame` (kWidth × kHeight), whose corner stands on whole points.
    void paint(QPainter& painter, const QRectF& frame) const;

private:
    QString m_name;
};
