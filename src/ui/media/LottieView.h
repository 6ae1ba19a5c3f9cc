#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "ui/media/LottiePlayer.h"

// A named animation of the app's resources, played by the vector-animation player. The player
// fills the view. Everything is applied once, when the view is made: it loads `name` through the
// shared animation cache, fits it to the view keeping its proportions, sets `speed` and `loopMode`,
// pauses in the background and resumes where it stood, and starts playing. A name with no
// animation gives an empty view.
class LottieView : public QWidget {
    Q_OBJECT

public:
    // `animationView` is the player to use (the view takes it over); a new one when null.
    LottieView(QString name, double speed, LottieLoopMode loopMode, LottieAnimationView* animationView = nullptr,
               QWidget* parent = nullptr);

    const QString& name() const { return m_name; }
    double speed() const { return m_speed; }
    LottieLoopMode loopMode() const { return m_loopMode; }
    LottieAnimationView* animationView() const { return m_animationView; }

    // New inputs for an existing view. They are kept, but the player goes on as it was made:
    // a different name, speed or loop mode takes effect only in a new LottieView.
    void updateInputs(const QString& name, double speed, LottieLoopMode loopMode);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_name;
    double m_speed;
    LottieLoopMode m_loopMode;
    QPointer<LottieAnimationView> m_animationView;
};
