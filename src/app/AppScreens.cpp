/*
 * Builds the factories the root view calls to make each of its screens, wiring every screen to the
 * root view's shared view models. numbersEnvironment gathers the root's hub, connectivity and copy
 * models, its ad context, the app's notice factories, a banner factory and the ad and review hooks
 * into one NumbersEnvironment, and each number screen gets a new one built at the moment it is
 * made. The mail and identity tabs get environments of their own but the same offline notice.
 * Every factory captures `root` by reference, so screens may only be made while the root view
 * lives.
 */
#include "app/AppScreens.h"

#include "ads/BannerView.h"
#include "ads/PopUpAd.h"
#include "app/AppConfigViewModel.h"
#include "app/ConnectivityViews.h"
#include "app/Review.h"
#include "core/Constants.h"
#include "identity_ui/FakeGeneratorView.h"
#include "mail_ui/TMailView.h"
#include "numbers_ui/ChoosePhoneView.h"
#include "numbers_ui/ConversationView.h"
#include "numbers_ui/HomeView.h"
#include "numbers_ui/NumbersEnvironment.h"
#include "settings_ui/SettingsView.h"
#include "ui/view/Binding.h"

namespace {

// The app's offline notice, for every screen that shows one.
QWidget* offlineNotice(Binding<QUuid> tryAgainTapped)
{
    return new NoInternetView(std::move(tryAgainTapped));
}

}  // namespace

void useAppNotices(NumbersEnvironment& env)
{
    env.offlineView = offlineNotice;
    env.errorView = [](const QString& title, const QString& subtitle, const QString& buttonTitle,
                       std::function<void()> action) {
        return new Error404View(title, subtitle, buttonTitle, std::move(action));
    };
}

NumbersEnvironment numbersEnvironment(ContentView& root)
{
    NumbersEnvironment env;
    env.requestVM = root.requestVM();
    env.internetVM = root.internetVM();
    env.copyVM = root.copyVM();
    // Read once, when the environment is built; the banner factory below reads the ad context
    // again at each call instead.
    env.ads = root.appConfigVM()->adContext();
    useAppNotices(env);
    env.banner = [&root] { return new BannerView(root.appConfigVM()->adContext()); };
    // The pop-up ad manager is made at its first use, once the configuration may be in.
    env.showInterstitialIfDue = [](int delaySeconds) { PopUpAd::shared().showInterstitialIfDue(delaySeconds); };
    env.showRewardedAd = [] { PopUpAd::shared().showRewardedAd(); };
    env.requestReview = [] { Review::requestReviewIfNeeded(); };
    return env;
}

ContentView::Screens appScreens(ContentView& root)
{
    ContentView::Screens screens;
    // The chooser is handed the root's own search-term State, so the text typed into the
    // navigation view's search field reaches it.
    screens.chooser = [&root](State* searchTerm) {
        return new ChoosePhoneView(numbersEnvironment(root), Binding<QString>::of(searchTerm));
    };
    // Each call builds a fresh environment, so screens share the root's models but never one
    // environment object.
    screens.tabs.home = [&root] { return new HomeView(numbersEnvironment(root)); };
    screens.conversation = [&root] { return new ConversationView(numbersEnvironment(root)); };
    screens.tabs.profile = [&root] { return new SettingsView(numbersEnvironment(root)); };
    screens.tabs.tMail = [&root] {
        return new TMailView({root.tMailAlertVM(), root.mailServiceVM(), root.internetVM(), root.copyVM(),
                              offlineNotice, root.appConfigVM()->adContext()});
    };
    screens.tabs.fakeGenerator = [&root] {
        FakeGeneratorView::Environment env;
        env.requestVM = root.requestVM();
        env.internetVM = root.internetVM();
        env.copyVM = root.copyVM();
        env.offlineScreen = offlineNotice;
        // Whether a native ad comes before generating is a build-time constant, not read from the
        // downloaded configuration.
        env.nativeBeforeGenerateEnabled = Constants::nativeAdBeforeGenerate;
        env.ads = root.appConfigVM()->adContext();
        return new FakeGeneratorView(std::move(env));
    };
    return screens;
}
