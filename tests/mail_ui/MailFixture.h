#pragma once

// What the EMail tab's tests share: a user-defaults file of their own, the app-wide models with a
// network switch, a configuration holder that lets ads load, a stand-in offline notice, sample
// mails, and the tab in a phone window inside its navigation stack.

#include <QAbstractButton>
#include <QCoreApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <QVBoxLayout>

#include <memory>

#include "ads/AdViewFixture.h"
#include "core/InternetViewModel.h"
#include "core/Theme.h"
#include "mail/MailViewModels.h"
#include "mail_ui/TMailView.h"
#include "platform/Reachability.h"
#include "platform/UserDefaults.h"
#include "ui/motion/Animation.h"
#include "ui/view/Binding.h"
#include "ui/indicators/CopyViewModel.h"
#include "ui/navigation/NavigationStack.h"
#include "ui/navigation/PhoneWindow.h"

namespace mailtest {

// Stands in for the app's offline notice: one "Try again!" button that sets a new token.
class OfflineNotice : public QWidget {
public:
    explicit OfflineNotice(Binding<QUuid> token) : m_token(std::move(token))
    {
        auto* column = new QVBoxLayout(this);
        button = new QPushButton(QStringLiteral("Try again!"), this);
        column->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, this, [this] { m_token.set(QUuid::createUuid()); });
    }
    QPushButton* button = nullptr;

private:
    Binding<QUuid> m_token;
};

inline MailInfo mail(const QString& id, const QString& subject, std::optional<QString> read = std::nullopt)
{
    MailInfo m;
    m.id = id;
    m.subject = subject;
    m.created_at = QStringLiteral("2024-05-01T07:03:00+0000");
    m.sender = Sender{QStringLiteral("s-") + id, QStringLiteral("Larch Post"), QStringLiteral("post@larch.example")};
    m.read = std::move(read);
    m.has_html = true;
    m.content = QStringLiteral("<h2>Welcome aboard</h2><p>Your code is <b>482913</b>.</p>");
    return m;
}

// A filled inbox: unread and read mails from a few senders.
inline QList<MailInfo> sampleInbox()
{
    QList<MailInfo> mails{mail(QStringLiteral("m1"), QStringLiteral("Your verification code")),
                          mail(QStringLiteral("m2"), QStringLiteral("Order #5521 has shipped and is on its way to you today"),
                               QStringLiteral("2024-05-01T08:00:00Z")),
                          mail(QStringLiteral("m3"), QStringLiteral("Welcome to Kettlo"))};
    mails[1].sender.display_name = QStringLiteral("Kettlo Deliveries and Returns Department of Everything");
    mails[1].created_at = QStringLiteral("2024-05-01T23:05:09+0000");
    mails[2].sender.display_name = QStringLiteral("Kettlo");
    mails[2].created_at = QStringLiteral("2024-04-30T18:41:00+0000");
    return mails;
}

// Delivers what is queued, deletions included.
inline void settleEvents()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The app-wide models, each fresh, over a user-defaults file of the test's own.
struct Models {
    explicit Models(const QString& defaultsPath)
    {
        animation::setEnabled(false);
        platform::UserDefaults::setStandardPath(defaultsPath);
        MailServiceViewModel::resetSelectedEmailForTesting();
        internetVM = std::make_unique<InternetViewModel>([this](const QUrl&) -> std::optional<platform::Reachability::Flags> {
            return online ? platform::Reachability::Flags(platform::Reachability::Reachable) : platform::Reachability::Flags(0);
        });
        internetVM->checkConnection();
        alertVM = std::make_unique<TMailAlertViewModel>();
        mailVM = std::make_unique<MailServiceViewModel>();
        copyVM = std::make_unique<CopyViewModel>();
        adHost.setCanLoadAd(true);
    }

    TMailView::Context context()
    {
        AdContext ads = adHost.context(&adViews);
        ads.bannerTapped = Binding<bool>::of(&bannerTapped);
        return {alertVM.get(), mailVM.get(), internetVM.get(), copyVM.get(),
                [](Binding<QUuid> token) { return new OfflineNotice(std::move(token)); }, ads};
    }

    bool online = true;
    State bannerTapped{true};
    // Ads may load; the test publishes configurations through it.
    adtest::AdHost adHost;
    AdViewsState adViews;
    std::unique_ptr<InternetViewModel> internetVM;
    std::unique_ptr<TMailAlertViewModel> alertVM;
    std::unique_ptr<MailServiceViewModel> mailVM;
    std::unique_ptr<CopyViewModel> copyVM;
};

// The tab as the tab bar shows it: the root of a navigation stack in a shown phone window.
struct Tab {
    explicit Tab(Models& models)
    {
        window = std::make_unique<PhoneWindow>();
        view = new TMailView(models.context());
        stack = new NavigationStack(view, std::nullopt);
        window->setRootView(stack);
        window->resize(PhoneWindow::kPhoneSize);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    ~Tab()
    {
        window.reset();
        for (int i = 0; i < 4; ++i)
            QCoreApplication::sendPostedEvents();
    }

    std::unique_ptr<PhoneWindow> window;
    TMailView* view = nullptr;
    NavigationStack* stack = nullptr;
};

}  // namespace mailtest
