#pragma once

// The Identity tab in a phone window over the in-process sandbox's fake-name service, with the
// models it reads made here: a connectivity check whose answer the test sets, a clipboard model,
// and a record of the pop-up ad's counted actions.

#include <QAbstractButton>
#include <QTest>

#include <memory>

#include "Sandbox.h"
#include "app/ConnectivityViews.h"
#include "core/InternetViewModel.h"
#include "identity_ui/FakeGeneratorView.h"
#include "identity_ui/IdentityWidgets.h"
#include "numbers/RequestViewModel.h"
#include "platform/Reachability.h"
#include "support/Settle.h"
#include "ui/indicators/CopyViewModel.h"
#include "ui/navigation/PhoneWindow.h"

struct TabFixture {
    bool online = true;
    QList<int> interstitials;  // the delay of each counted action
    RequestViewModel requestVM;
    InternetViewModel internetVM{[this](const QUrl&) -> std::optional<platform::Reachability::Flags> {
        return online ? platform::Reachability::Flags(platform::Reachability::Reachable) : 0;
    }};
    CopyViewModel copyVM;
    std::unique_ptr<PhoneWindow> window;
    FakeGeneratorView* tab = nullptr;

    // `base` is the fake-name service's base address; `adjust` may change the environment.
    explicit TabFixture(const QString& base, const std::function<void(FakeGeneratorView::Environment&)>& adjust = {})
    {
        internetVM.checkConnection();
        FakeGeneratorView::Environment env;
        env.requestVM = &requestVM;
        env.internetVM = &internetVM;
        env.copyVM = &copyVM;
        env.offlineScreen = [](Binding<QUuid> tryAgain) { return new NoInternetView(std::move(tryAgain)); };
        env.fakeNameBase = [base] { return base; };
        env.showInterstitialIfDue = [this](int delay) { interstitials << delay; };
        if (adjust)
            adjust(env);
        window = std::make_unique<PhoneWindow>();
        tab = new FakeGeneratorView(std::move(env));
        window->setRootView(tab);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    ~TabFixture()
    {
        window.reset();
        settle();
    }

    void setOnline(bool on)
    {
        online = on;
        internetVM.checkConnection();
    }

    // Taps Generate and lets the request and its answer run; the delayed steps wait for the clock.
    void generate()
    {
        QTest::mouseClick(tab->generateButton(), Qt::LeftButton);
        settle();
    }
};
