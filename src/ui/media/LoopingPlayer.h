#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <memory>

#include "ui/effects/VisualEffectView.h"

class QMediaPlayer;
class QTemporaryFile;
class QVideoFrame;
class QVideoSink;

// A bundled video (":/resources/<name>", "campfire.mp4" unless told otherwise) playing over and
// over, silently, from the moment the view is made. Its frames fill the view: the picture keeps its
// proportions, is centred and cut to the view. When there is no such resource, or it can't be
// copied out for the player, the view stays empty and nothing is reported. The two views below
// differ only in how they start the clip again.
//
// The video plays only while the view is on screen (OnScreen): off screen the player pauses where
// it stands, and it goes on from there when the view shows again.
class LoopingPlayerView : public QWidget, public SelfDrawnView {
    Q_OBJECT

public:
    ~LoopingPlayerView() override;

    // The player, or null when the view has no video to play.
    QMediaPlayer* player() const { return m_player.get(); }
    // Whether the video is meant to be playing (it plays while the view is on screen too).
    bool wantsToPlay() const { return m_wantsToPlay; }

    void drawContent(QPainter& painter) override;

protected:
    LoopingPlayerView(const QString& resource, QWidget* parent);

    // Plays (from where the player stands) or pauses the video; while the view is off screen the
    // player stays paused until it shows.
    void setWantsToPlay(bool play);

    void paintEvent(QPaintEvent* event) override;

private:
    void showFrame(const QVideoFrame& frame);
    void applyPlaying();

    // The player reads a file, so the resource is copied out first; the copy lives as long as the
    // view. Declared in the order they are made: the player goes first, the file last.
    std::unique_ptr<QTemporaryFile> m_file;
    std::unique_ptr<QVideoSink> m_sink;
    std::unique_ptr<QMediaPlayer> m_player;
    QImage m_frame;  // the latest picture; kept when the player stops
    bool m_wantsToPlay = false;
    bool m_onScreen = false;
};

// Loops the clip without a pause: the player itself starts it again at the end.
class QueuePlayerUIView : public LoopingPlayerView {
    Q_OBJECT

public:
    explicit QueuePlayerUIView(QWidget* parent = nullptr);
    explicit QueuePlayerUIView(const QString& resource, QWidget* parent = nullptr);
};

// Plays the clip through; at its end the last frame stays on screen and `rewindVideo` takes the
// player back to the start and carries on playing.
class PlayerUIView : public LoopingPlayerView {
    Q_OBJECT

public:
    explicit PlayerUIView(QWidget* parent = nullptr);
    explicit PlayerUIView(const QString& resource, QWidget* parent = nullptr);

public slots:
    // Back to the start and playing; does nothing when the view has no video.
    void rewindVideo();
};
