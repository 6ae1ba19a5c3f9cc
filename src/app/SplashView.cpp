#include "app/SplashView.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPropertyAnimation>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "ads/IDFAView.h"
#include "ads/UMPConsent.h"
#include "app/AppConfigViewModel.h"
#include "ui/assets/BundledPicture.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/PushSdk.h"
#include "platform/TrackingPermission.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/motion/Animation.h"
#include "ui/motion/Fader.h"
#include "ui/effects/CustomBackgroundView.h"
#include "ui/motion/Motion.h"
#include "core/Fonts.h"
#include "core/Theme.h"
#include "ui/view/Geometry.h"
#include "ui/view/Appearance.h"
#include "ui/text/PlainLabel.h"

namespace dispatch = platform::dispatch;
using platform::TrackingPermission;

namespace {

SplashView::ConsentCalls& consentCallsSlot()
{
    static SplashView::ConsentCalls calls;
    return calls;
}

void requestConsent(bool showForm, std::function<void()> completion)
{
    if (const auto& request = consentCallsSlot().request)
        request(showForm, false, std::move(completion));
    else
        UMPConsent::shared().request(showForm, false, std::move(completion));
}

void showConsentIfAvailable(std::function<void()> completion)
{
    if (const auto& show = consentCallsSlot().showIfAvailable)
        show(std::move(completion));
    else
        UMPConsent::shared().showIfAvailable(std::move(completion));
}

// The curve of the fade-out: ease in and out, as a phone draws it.
QEasingCurve easeInOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return curve;
}

// The app's name filled with the main gradient, dark at the leading end of the text and light at
// its trailing end. The text is centred in the label and is plain text.
class GradientNameLabel : public PlainLabel {
public:
    GradientNameLabel(const QString& text, QWidget* parent) : PlainLabel(text, parent) { setAlignment(Qt::AlignCenter); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        p.setFont(font());
        const QFontMetricsF metrics(font());
        const qreal textWidth = std::min<qreal>(metrics.horizontalAdvance(text()), width());
        const qreal left = (width() - textWidth) / 2;
        const QLinearGradient gradient = mainGradient(QPointF(left, 0), QPointF(left + textWidth, 0));
        p.setPen(QPen(QBrush(gradient), 1));
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }
};

}  // namespace

SplashView::ConsentCalls SplashView::setConsentCalls(ConsentCalls calls)
{
    return std::exchange(consentCallsSlot(), std::move(calls));
}

SplashView::SplashView(RequestViewModel* requestVM, AppConfigViewModel* appVM, Binding<bool> isPresented,
                       QWidget* parent)
    : QWidget(parent), m_appVM(appVM), m_isPresented(std::move(isPresented))
{
    Q_UNUSED(requestVM);

    // The background and the content lie over each other, each covering the splash; the content
    // places its own parts, which move while the splash fades.
    m_background = new CustomBackgroundView(Qt::Edges(Qt::TopEdge | Qt::BottomEdge | Qt::LeftEdge | Qt::RightEdge), this);
    view::fillParent(m_background);
    m_backgroundFader = new Fader(m_background, 1.0);

    m_content = new QWidget(this);
    m_content->setAttribute(Qt::WA_TransparentForMouseEvents);
    view::fillParent(m_content);

    m_icon = new BundledPicture(QStringLiteral("app_png_icon"), m_content);
    m_icon->setFixedSize(m_icon->widthForHeight(kIconHeight), kIconHeight);
    a11y::hide(m_icon);  // decoration: the app's name is read right after it

    m_texts = new QWidget(m_content);
    auto* column = new QVBoxLayout(m_texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_name = new GradientNameLabel(platform::Bundle::main().displayName(), m_texts);
    m_name->setFont(systemFont(24, QFont::Black));
    m_name->setMinimumWidth(kNameMinWidth);
    column->addWidget(m_name, 0, Qt::AlignHCenter);
    m_caption = new PlainLabel(tr("Virtual Phone Numbers"), m_texts);
    m_caption->setFont(styleFont(TextStyle::Caption2));
    m_caption->setAlignment(Qt::AlignCenter);
    column->addWidget(m_caption, 0, Qt::AlignHCenter);

    view::followAppearance(this, [this] { refresh(); });
    refresh();
}

SplashView::~SplashView() = default;

IDFAView* SplashView::idfaView() const
{
    return m_idfa;
}

QColor SplashView::foregroundColor() const
{
    return appearance() == Appearance::Dark ? QColor(Qt::white) : themeColors().mainLightColor.resolved();
}

void SplashView::refresh()
{
    view::setTextColor(m_content, foregroundColor());
    view::setTextColor(m_caption, withOpacity(themeColors().labelColor.resolved(), 0.5));

    m_name->update();
    m_background->refresh();
    if (m_idfa)
        m_idfa->refresh();
}

void SplashView::setFadeProgress(qreal progress)
{
    progress = std::clamp<qreal>(progress, 0, 1);
    if (qFuzzyCompare(progress + 1, m_fadeProgress + 1))
        return;
    m_fadeProgress = progress;
    // While the fade-out runs, the background fades on its own curve, in step.
    if (!m_backgroundFader->isFading())
        m_backgroundFader->setOpacity(1 - progress);
    layoutContent();
    emit fadeProgressChanged(progress);
}

void SplashView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_appeared)
        return;
    m_appeared = true;
    dispatch::after(kStartDelay, this, [this] { startStep(); });
}

void SplashView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutContent();
}

void SplashView::layoutContent()
{
    // One column: the icon, then the name and the caption; centred, then lifted a little.
    const QSize texts = m_texts->sizeHint();
    const int iconFrame = kIconHeight + kIconBottomPadding;
    const int columnHeight = iconFrame + texts.height();
    const int top = (height() - columnHeight) / 2 - kLift;
    const int travel = qRound(kTravel * m_fadeProgress);
    m_icon->move((width() - m_icon->width()) / 2, top - travel);
    m_texts->setGeometry((width() - texts.width()) / 2, top + iconFrame + travel, texts.width(), texts.height());
}

// ---- the chain ----

void SplashView::startStep()
{
    consentStep();
}

void SplashView::consentStep()
{
    // The ads load whenever the consent step says it is over, also after the splash is gone.
    QPointer<AppConfigViewModel> appVM = m_appVM;
    auto adsCompletion = [appVM] {
        dispatch::onMainNowOrQueued(appVM.data(), [appVM] { appVM->loadAds(); });
    };

    if (TrackingPermission::shared().status() != TrackingPermission::Status::NotDetermined) {
        requestConsent(true, std::move(adsCompletion));
        fadeOut();
        return;
    }
    requestConsent(false, std::move(adsCompletion));
    setShowIDFAAlert(true);
}

void SplashView::continueTapped()
{
    if (m_continued)
        return;
    m_continued = true;
    setShowIDFAAlert(false);

    QPointer<SplashView> self = this;
    TrackingPermission::shared().requestAuthorization([self](TrackingPermission::Status) {
        dispatch::onMainNowOrQueued(self.data(), [self] {
            showConsentIfAvailable([self] { dispatch::onMainNowOrQueued(self.data(), [self] { self->pushStep(); }); });
        });
    });
}

void SplashView::pushStep()
{
    // The consent layer may report its end more than once; push permission is asked for once.
    if (m_pushStepRan)
        return;
    m_pushStepRan = true;
    if (m_appVM)
        m_appVM->loadAds();

    QPointer<SplashView> self = this;
    platform::PushSdk::shared().promptForPushNotifications(true, [self](bool) {
        dispatch::onMainNowOrQueued(self.data(), [self] { self->fadeOut(); });
    });
}

void SplashView::fadeOut()
{
    if (m_hideContent)
        return;
    m_hideContent = true;
    emit hideContentChanged(true);
    m_backgroundFader->fadeTo(0.0, static_cast<int>(kFadeDuration.count()), easeInOut());
    animation::linear(this, "fadeProgress", 1.0, static_cast<int>(kFadeDuration.count()), easeInOut());
    dispatch::after(kRemoveDelay, this, [this] {
        // Through a copy: the owner may well delete the splash when it hears of it.
        const Binding<bool> isPresented = m_isPresented;
        isPresented.set(false);
    });
}

void SplashView::setShowIDFAAlert(bool shown)
{
    if (shown == m_showIDFAAlert)
        return;
    m_showIDFAAlert = shown;

    // The pre-prompt comes and goes inside the default animation: it fades in, and out again
    // where it stood.
    if (shown) {
        m_idfa = new IDFAView([this] { continueTapped(); }, this);  // it covers the splash by itself
        m_idfa->raise();
        motion::fade(m_idfa, true);
    } else if (IDFAView* prompt = m_idfa) {
        m_idfa = nullptr;
        // Deleted later, not now: the tap on its own button is what hides it.
        prompt->setAttribute(Qt::WA_TransparentForMouseEvents);
        motion::fade(prompt, false);
        prompt->deleteLater();
    }
    emit showIDFAAlertChanged(shown);
}
