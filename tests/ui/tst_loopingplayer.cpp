/*
 * Tests two looping video views, QueuePlayerUIView and PlayerUIView, by grabbing each widget as an
 * RGB32 image and reading its pixels together with the QMediaPlayer's position, state and error.
 * Most tests are data-driven: a ViewFactory column picks which view to build, then the test shows
 * it and waits with timeouts for a picture. The checks cover looping past the clip's end, filling
 * the view without bars, staying blank on bad input, rewinding, pausing while hidden and deletion
 * while playing. WrapWatch follows positionChanged to spot the jump from the clip's end back to
 * its start.
 */
#include "ui/media/LoopingPlayer.h"

#include "support/Screenshot.h"

#include <QMediaPlayer>
#include <QPointer>
#include <QtTest>

#include <functional>
#include <memory>

// The bundled campfire clip is 2.4 s of a fire in the middle of a dark night scene.

namespace {

using ViewFactory = std::function<LoopingPlayerView*(const QString& resource)>;

LoopingPlayerView* makeQueueView(const QString& resource)
{
    return new QueuePlayerUIView(resource);
}

LoopingPlayerView* makePlayerView(const QString& resource)
{
    return new PlayerUIView(resource);
}

QImage grabbed(QWidget* view)
{
    // Converting every grab to one format makes pixel() values comparable and lets two grabs be
    // compared with != whatever format the widget rendered in.
    return view->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Every pixel the same colour: nothing but the background was drawn.
bool isBlank(const QImage& image)
{
    // The top-left pixel is the reference, and the scan stops at the first pixel that differs, so
    // a single drawn pixel is enough to make the image not blank.
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

// Lit by the fire: clearly more red than blue.
bool isWarm(QRgb pixel)
{
    // Green plays no part. For example, (200, 120, 150) gives 50 and is warm, while (120, 90, 90)
    // gives 30 and is not.
    return qRed(pixel) - qBlue(pixel) > 40;
}

bool isDark(QRgb pixel)
{
    // qGray weights red, green and blue as 11:16:5 over 32. So pure blue (0, 0, 255) gives 39 and
    // counts as dark, while mid grey (100, 100, 100) gives 100 and does not.
    return qGray(pixel) < 80;
}

// Watches a player's position and notes when it goes back to the start after reaching the end
// of the clip.
class WrapWatch : public QObject {
public:
    explicit WrapWatch(QMediaPlayer* player)
    {
        // With this as the connection's context, the connection ends when the watch is destroyed.
        connect(player, &QMediaPlayer::positionChanged, this, [this, player](qint64 position) {
            const qint64 duration = player->duration();
            // Duration is 0 until the media is known, so nothing counts as near the end before
            // then. With a duration of 2400, a position of 1900 or more arms m_nearEnd, and after
            // that a position under 1200 marks the wrap. A seek back from mid-clip never counts.
            if (duration > 0 && position >= duration - 500)
                m_nearEnd = true;
            else if (m_nearEnd && position < duration / 2)
                m_wrapped = true;
        });
    }
    bool wrapped() const { return m_wrapped; }

private:
    bool m_nearEnd = false;
    bool m_wrapped = false;
};

}  // namespace

// Registering the std::function type lets QTest store the factories in data columns and fetch them
// with QFETCH.
Q_DECLARE_METATYPE(ViewFactory)

class TestLoopingPlayer : public QObject {
    Q_OBJECT

private slots:
    void playsTheClipAndKeepsLooping_data();
    void playsTheClipAndKeepsLooping();
    void fillsTheViewKeepingProportions_data();
    void fillsTheViewKeepingProportions();
    void staysEmptyWithoutAVideo_data();
    void staysEmptyWithoutAVideo();
    void rewindGoesBackToTheStart();
    void pausesWhileOffScreen_data();
    void pausesWhileOffScreen();
    void deletingAPlayingViewIsClean_data();
    void deletingAPlayingViewIsClean();
};

void TestLoopingPlayer::playsTheClipAndKeepsLooping_data()
{
    QTest::addColumn<ViewFactory>("make");
    QTest::addColumn<QSize>("size");
    // One size is wide and the other tall, so each view is tried in a different shape.
    QTest::newRow("QueuePlayerUIView") << ViewFactory(makeQueueView) << QSize(390, 260);
    QTest::newRow("PlayerUIView") << ViewFactory(makePlayerView) << QSize(240, 320);
}

void TestLoopingPlayer::playsTheClipAndKeepsLooping()
{
    QFETCH(ViewFactory, make);
    QFETCH(QSize, size);
    // The unique_ptr deletes the top-level view at the end of each row, even when a QVERIFY
    // returns early.
    std::unique_ptr<LoopingPlayerView> view(make(QStringLiteral("campfire.mp4")));
    view->resize(size);
    view->show();
    QVERIFY(view->player());
    // Declared after view, the watch is destroyed first, so its connection ends before the view
    // goes.
    WrapWatch watch(view->player());

    QTRY_VERIFY_WITH_TIMEOUT(!isBlank(grabbed(view.get())), 5000);

    // Past the clip's end the position starts over and the picture keeps moving.
    QTRY_VERIFY_WITH_TIMEOUT(watch.wrapped(), 8000);
    // Still playing after the wrap, so the loop restarts without stopping.
    QCOMPARE(view->player()->playbackState(), QMediaPlayer::PlayingState);
    const QImage afterEnd = grabbed(view.get());
    QVERIFY(!isBlank(afterEnd));
    // A later grab must differ from the one taken after the end, which shows frames keep coming
    // rather than the last one staying frozen.
    QTRY_VERIFY_WITH_TIMEOUT(grabbed(view.get()) != afterEnd, 3000);
    QCOMPARE(view->player()->error(), QMediaPlayer::NoError);
    // The data tag goes into the name, e.g. "looping-player-PlayerUIView", so the rows do not
    // overwrite each other.
    screenshot::save(view.get(), QStringLiteral("looping-player-%1").arg(QLatin1String(QTest::currentDataTag())));
}

void TestLoopingPlayer::fillsTheViewKeepingProportions_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("tall");
    // 60x240 is four times taller than wide and 400x100 four times wider, both far from the clip's
    // shape.
    QTest::newRow("tall") << QSize(60, 240) << true;
    QTest::newRow("wide") << QSize(400, 100) << false;
}

void TestLoopingPlayer::fillsTheViewKeepingProportions()
{
    QFETCH(QSize, size);
    QFETCH(bool, tall);
    PlayerUIView view;
    view.resize(size);
    view.show();
    QTRY_VERIFY_WITH_TIMEOUT(!isBlank(grabbed(&view)), 5000);
    const QImage image = grabbed(&view);

    // No bars: the night sky and the ground reach every corner.
    const int right = image.width() - 1, bottom = image.height() - 1;
    // A bar in any other than a dark colour would fail at the corner it covers.
    for (const QPoint corner : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)})
        QVERIFY2(isDark(image.pixel(corner)), qPrintable(QStringLiteral("corner %1,%2 is %3")
                                                             .arg(corner.x())
                                                             .arg(corner.y())
                                                             .arg(QColor(image.pixel(corner)).name())));
    // Cut, not squeezed: in a tall view only the middle of the scene shows, so the fire's glow
    // reaches both sides; squeezed, the sides would be the dark night far from the fire.
    if (tall) {
        // Multiplying before dividing keeps the row exact: in the 240-pixel-tall row, y is 130.
        const int y = image.height() * 130 / 240;
        QVERIFY(isWarm(image.pixel(0, y)));
        QVERIFY(isWarm(image.pixel(right, y)));
    }
}

void TestLoopingPlayer::staysEmptyWithoutAVideo_data()
{
    QTest::addColumn<ViewFactory>("make");
    QTest::addColumn<QString>("resource");
    // The rows cover a missing file, an empty name and a resource that is not a video, for both
    // views where listed.
    QTest::newRow("queue, missing") << ViewFactory(makeQueueView) << QStringLiteral("nosuchclip.mp4");
    QTest::newRow("player, missing") << ViewFactory(makePlayerView) << QStringLiteral("nosuchclip.mp4");
    QTest::newRow("player, no name") << ViewFactory(makePlayerView) << QString();
    QTest::newRow("queue, not a video") << ViewFactory(makeQueueView) << QStringLiteral("countries.json");
    QTest::newRow("player, not a video") << ViewFactory(makePlayerView) << QStringLiteral("countries.json");
}

void TestLoopingPlayer::staysEmptyWithoutAVideo()
{
    QFETCH(ViewFactory, make);
    QFETCH(QString, resource);
    std::unique_ptr<LoopingPlayerView> view(make(resource));
    view->resize(200, 150);
    view->show();
    // qobject_cast gives null for the queue view, so only PlayerUIView is also rewound, which must
    // not make it draw either.
    if (auto* player = qobject_cast<PlayerUIView*>(view.get()))
        player->rewindVideo();
    // A fixed wait rather than a retrying check, because the expectation is that nothing ever
    // appears.
    QTest::qWait(1000);
    QVERIFY(isBlank(grabbed(view.get())));
}

void TestLoopingPlayer::rewindGoesBackToTheStart()
{
    PlayerUIView view;
    view.resize(200, 150);
    view.show();
    QVERIFY(view.player());
    // Waiting past 1200 ms means a drop below 800 within the next 2 s comes from the rewind rather
    // than from normal play.
    QTRY_VERIFY_WITH_TIMEOUT(view.player()->position() > 1200, 5000);
    view.rewindVideo();
    QTRY_VERIFY_WITH_TIMEOUT(view.player()->position() < 800, 2000);
    // Passing 900 afterwards shows playback went on from the start rather than stopping there.
    QTRY_VERIFY_WITH_TIMEOUT(view.player()->position() > 900, 3000);
    QCOMPARE(view.player()->playbackState(), QMediaPlayer::PlayingState);
}

void TestLoopingPlayer::pausesWhileOffScreen_data()
{
    QTest::addColumn<ViewFactory>("make");
    QTest::newRow("QueuePlayerUIView") << ViewFactory(makeQueueView);
    QTest::newRow("PlayerUIView") << ViewFactory(makePlayerView);
}

// Off screen the player pauses where it stands; back on screen it goes on from there.
void TestLoopingPlayer::pausesWhileOffScreen()
{
    QFETCH(ViewFactory, make);
    QWidget window;
    window.resize(200, 150);
    // The holder stands between the window and the view, so hiding it hides the view through an
    // ancestor while the window stays shown.
    auto* holder = new QWidget(&window);
    holder->resize(window.size());
    LoopingPlayerView* view = make(QStringLiteral("campfire.mp4"));
    view->setParent(holder);
    view->resize(window.size());
    window.show();
    QMediaPlayer* player = view->player();
    QVERIFY(player);
    QTRY_VERIFY_WITH_TIMEOUT(player->position() > 600, 5000);

    holder->hide();
    QTRY_COMPARE(player->playbackState(), QMediaPlayer::PausedState);
    // Position updates may trail the pause by a moment; after 100 ms the value must then hold
    // still for the 700 ms that follow.
    QTest::qWait(100);
    const qint64 held = player->position();
    QTest::qWait(700);
    QCOMPARE(player->position(), held);

    holder->show();
    // A plain compare, not a retrying one: playing must resume at once when the holder is shown.
    QCOMPARE(player->playbackState(), QMediaPlayer::PlayingState);
    // Either it moved 200 ms on, or it looped round to below the held position.
    QTRY_VERIFY_WITH_TIMEOUT(player->position() > held + 200 || player->position() < held, 3000);
}

void TestLoopingPlayer::deletingAPlayingViewIsClean_data()
{
    QTest::addColumn<ViewFactory>("make");
    QTest::addColumn<bool>("waitForPicture");
    QTest::newRow("queue, at once") << ViewFactory(makeQueueView) << false;
    QTest::newRow("queue, playing") << ViewFactory(makeQueueView) << true;
    QTest::newRow("player, at once") << ViewFactory(makePlayerView) << false;
    QTest::newRow("player, playing") << ViewFactory(makePlayerView) << true;
}

void TestLoopingPlayer::deletingAPlayingViewIsClean()
{
    QFETCH(ViewFactory, make);
    QFETCH(bool, waitForPicture);
    QWidget window;
    window.resize(200, 150);
    // The QPointer becomes null when the view is deleted, while the window owns it only until
    // then.
    QPointer<LoopingPlayerView> view = make(QStringLiteral("campfire.mp4"));
    view->setParent(&window);
    view->resize(window.size());
    window.show();
    // The "at once" rows delete the view before any frame is drawn, and the "playing" rows after a
    // picture shows.
    if (waitForPicture)
        QTRY_VERIFY_WITH_TIMEOUT(!isBlank(grabbed(view)), 5000);
    delete view;
    // Frames and status changes already queued for the view must not reach it now.
    QTest::qWait(500);
    QVERIFY(view.isNull());
}

QTEST_MAIN(TestLoopingPlayer)
#include "tst_loopingplayer.moc"
