#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "ui/effects/VisualEffectView.h"

#include <memory>
#include <string>

namespace rlottie {
class Animation;
}

// The vector-animation player: Lottie JSON files from the app's resources, drawn by rlottie.

// A loaded animation: its JSON and what the player needs to know about it. Immutable and shared
// by every player that shows it.
struct LottieAnimation {
    QString name;
    std::string json;       // the file as read
    std::string cacheKey;   // the key rlottie keeps its parsed model under
    double frameRate = 0;   // frames per second
    int frameCount = 0;     // frames in the timeline, at least 1
    QSize size;             // the animation's own canvas, in points

    // Seconds one run of the timeline takes at speed 1.
    double duration() const { return frameRate > 0 ? frameCount / frameRate : 0; }
};

// Animations by name, loaded once per process and shared. GUI thread only.
class LottieAnimationCache {
public:
    static LottieAnimationCache& shared();

    // The animation `name` of the app's animations, or null when none of that name is bundled or
    // the file is no animation rlottie can draw. A missing name is not reported: the player just
    // shows nothing.
    std::shared_ptr<const LottieAnimation> animation(const QString& name);

    void clear() { m_animations.clear(); }

private:
    LottieAnimationCache() = default;
    QHash<QString, std::shared_ptr<const LottieAnimation>> m_animations;
};

// How the player runs through the timeline.
struct LottieLoopMode {
    enum class Kind { PlayOnce, Loop, AutoReverse, Repeat };
    Kind kind = Kind::PlayOnce;
    double count = 1;  // runs of the timeline, for Repeat

    static LottieLoopMode playOnce() { return {Kind::PlayOnce, 1}; }
    static LottieLoopMode loop() { return {Kind::Loop, 0}; }
    static LottieLoopMode autoReverse() { return {Kind::AutoReverse, 0}; }
    // Plays the timeline `times` times (a fraction stops part way), then stops.
    static LottieLoopMode repeat(double times) { return {Kind::Repeat, times}; }

    bool operator==(const LottieLoopMode&) const = default;
};

// The player view. It draws the current frame of its animation into its own rectangle and runs
// the timeline with a timer at the animation's frame rate times the speed, only while it is
// on screen (OnScreen) and playing. A new frame repaints the view's rectangle alone.
class LottieAnimationView : public QWidget, public SelfDrawnView {
    Q_OBJECT
    Q_PROPERTY(bool playing READ isPlaying NOTIFY playingChanged)

public:
    enum class ContentMode { ScaleToFill, AspectFit };
    // What happens when the app goes to the background: Pause stays paused afterwards,
    // PauseAndRestore resumes where it stood when the app comes back.
    enum class BackgroundBehavior { Pause, PauseAndRestore };

    explicit LottieAnimationView(QWidget* parent = nullptr);
    ~LottieAnimationView() override;

    // Shows `animation` (null: nothing) from its first frame, stopped.
    void setAnimation(std::shared_ptr<const LottieAnimation> animation);
    const std::shared_ptr<const LottieAnimation>& animation() const { return m_animation; }

    ContentMode contentMode() const { return m_contentMode; }
    void setContentMode(ContentMode mode);

    // 1 is the animation's own pace; 0 or less holds the current frame.
    double animationSpeed() const { return m_speed; }
    void setAnimationSpeed(double speed);

    LottieLoopMode loopMode() const { return m_loopMode; }
    void setLoopMode(LottieLoopMode mode);

    BackgroundBehavior backgroundBehavior() const { return m_backgroundBehavior; }
    void setBackgroundBehavior(BackgroundBehavior behavior) { m_backgroundBehavior = behavior; }

    // Plays from where the timeline stands; a finished run starts again from the beginning.
    void play();
    // Holds the current frame.
    void pause();
    // Stops and goes back to the first frame.
    void stop();
    bool isPlaying() const { return m_playing; }

    // Where the timeline stands, 0 (first frame) to 1 (last frame).
    double currentProgress() const;
    // The frame on show (0 without an animation).
    int currentFrame() const;

    QSize sizeHint() const override;
    void drawContent(QPainter& painter) override;

signals:
    void playingChanged(bool playing);
    // A run that stops by itself (play once, repeat) reached its end.
    void finished();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setPlaying(bool playing);
    void updateTimer();
    void tick();
    // Moves the run forward by `seconds` of wall time.
    void advance(double seconds);
    const QImage& frameImage(QSize pixelSize);
    void enterBackground();
    void enterForeground();

    std::shared_ptr<const LottieAnimation> m_animation;
    std::unique_ptr<rlottie::Animation> m_renderer;
    ContentMode m_contentMode = ContentMode::AspectFit;
    double m_speed = 1;
    LottieLoopMode m_loopMode = LottieLoopMode::playOnce();
    BackgroundBehavior m_backgroundBehavior = BackgroundBehavior::Pause;

    // Runs of the timeline played so far, counting fractions: 2.25 is a quarter into the third run.
    double m_played = 0;
    bool m_playing = false;
    bool m_pausedByBackground = false;
    bool m_seenThroughPaneOnly = false;  // under an opaque blurred pane, which takes its frames

    QTimer m_timer;
    QElapsedTimer m_clock;

    QImage m_frame;
    int m_frameDrawn = -1;
    ContentMode m_modeDrawn = ContentMode::AspectFit;
};
