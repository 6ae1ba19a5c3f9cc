#include "ui/media/LoopingPlayer.h"

#include "ui/view/Geometry.h"
#include "ui/onscreen/OnScreen.h"
#include "ui/effects/VisualEffectView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QPainter>
#include <QTemporaryFile>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

namespace {

const QString kDefaultVideo = QStringLiteral("campfire.mp4");

// A copy of the bundled file in the temporary folder, removed with the returned object; null when
// the resource is missing or the copy fails. Not every media backend reads Qt resources, and the
// ones that do through a QIODevice can't always seek in it, which looping needs.
std::unique_ptr<QTemporaryFile> copyOut(const QString& resource)
{
    if (resource.isEmpty())
        return nullptr;
    QFile source(QStringLiteral(":/resources/") + resource);
    if (!source.open(QIODevice::ReadOnly))
        return nullptr;
    const QString suffix = QFileInfo(resource).suffix();
    auto copy = std::make_unique<QTemporaryFile>(
        QDir(QDir::tempPath()).filePath(QStringLiteral("ferrow-video-XXXXXX.") + suffix));
    if (!copy->open())
        return nullptr;
    const QByteArray bytes = source.readAll();
    if (bytes.isEmpty() || copy->write(bytes) != bytes.size() || !copy->flush())
        return nullptr;
    return copy;
}

}  // namespace

LoopingPlayerView::LoopingPlayerView(const QString& resource, QWidget* parent)
    : QWidget(parent), m_file(copyOut(resource))
{
    if (!m_file)
        return;
    m_sink = std::make_unique<QVideoSink>();
    // Frames may come from the decoder's thread; the view's context queues them to this one.
    connect(m_sink.get(), &QVideoSink::videoFrameChanged, this,
            [this](const QVideoFrame& frame) { showFrame(frame); });
    m_player = std::make_unique<QMediaPlayer>();
    m_player->setVideoSink(m_sink.get());  // no audio output: the player stays silent
    m_player->setSource(QUrl::fromLocalFile(m_file->fileName()));
    OnScreen::follow(this, this, [this](bool onScreen) {
        m_onScreen = onScreen;
        applyPlaying();
    });
}

void LoopingPlayerView::setWantsToPlay(bool play)
{
    m_wantsToPlay = play;
    applyPlaying();
}

void LoopingPlayerView::applyPlaying()
{
    if (!m_player)
        return;
    if (m_wantsToPlay && m_onScreen)
        m_player->play();  // also after the player stopped at the end
    else if (m_player->playbackState() == QMediaPlayer::PlayingState)
        m_player->pause();
}

LoopingPlayerView::~LoopingPlayerView()
{
    // Nothing may reach this view, or a subclass's handlers, while the player shuts down.
    if (m_player)
        m_player->disconnect();
    if (m_sink)
        m_sink->disconnect();
    m_player.reset();
    m_sink.reset();
}

void LoopingPlayerView::showFrame(const QVideoFrame& frame)
{
    // A stopping player may hand over an empty frame; the last picture stays.
    if (!frame.isValid())
        return;
    QImage image = frame.toImage();
    if (image.isNull())
        return;
    m_frame = std::move(image);
    VisualEffectView::contentChanged(this, rect());
}

void LoopingPlayerView::paintEvent(QPaintEvent*)
{
    if (m_frame.isNull() || rect().isEmpty())
        return;
    QPainter painter(this);
    drawContent(painter);
}

void LoopingPlayerView::drawContent(QPainter& painter)
{
    if (m_frame.isNull() || rect().isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(rect()), m_frame, view::aspectFillSource(m_frame.size(), size()));
    painter.restore();
}

QueuePlayerUIView::QueuePlayerUIView(QWidget* parent) : QueuePlayerUIView(kDefaultVideo, parent) {}

QueuePlayerUIView::QueuePlayerUIView(const QString& resource, QWidget* parent)
    : LoopingPlayerView(resource, parent)
{
    if (!player())
        return;
    player()->setLoops(QMediaPlayer::Infinite);
    setWantsToPlay(true);
}

PlayerUIView::PlayerUIView(QWidget* parent) : PlayerUIView(kDefaultVideo, parent) {}

PlayerUIView::PlayerUIView(const QString& resource, QWidget* parent) : LoopingPlayerView(resource, parent)
{
    if (!player())
        return;
    // The player stops at the end with the last frame still shown; the view starts it again.
    connect(player(), &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia)
            rewindVideo();
    });
    setWantsToPlay(true);
}

void PlayerUIView::rewindVideo()
{
    if (!player())
        return;
    player()->setPosition(0);
    setWantsToPlay(true);
}
