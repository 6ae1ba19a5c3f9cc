#pragma once

#include "platform/Reachability.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

// The connectivity check: whether the network reaches the connectivity-probe address,
// published as `isConnected`.
//
// A check never waits for the network. It answers at once from what is known already: the
// system's own account of the network where the desktop keeps one; else the last answer of a
// probe of the address; else, before any probe has answered, connected (a wrong "connected"
// costs one fetch that fails as it would anyway, a wrong "offline" would hide the first
// fetches behind the offline screen). When the system does not know and the last probe's
// answer is missing or older than kAnswerLifetime, the check also starts a probe on the global
// queue (one at a time, shared by all instances); when it answers, every instance that checked
// meanwhile publishes the probe's answer.
//
// A retry the user asks for does not take the last answer: checkConnectionAfresh() asks the
// system or probes again, and answers once it knows.
//
// The root view makes its own instance; shared() is a second, independent one for the numbers
// hub. Each publishes only the answers of its own checks: `isConnected` changes only when
// checkConnection() runs on that instance or the probe it waits for answers.
class InternetViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY isConnectedChanged)

public:
    // How long one probe may take; a probe that gets no answer by then counts as offline.
    static constexpr std::chrono::milliseconds kProbeTimeout{1000};
    // How long a probe's answer is reused without probing again: the checks of a screen
    // appearing while the hub starts its fetches share one probe.
    static constexpr std::chrono::milliseconds kAnswerLifetime{2000};

    // What the system itself tells of reaching an address, without traffic: flags, or nothing
    // when it does not know. Called from any thread; must not block.
    using SystemState = std::function<std::optional<platform::Reachability::Flags>(const QUrl&)>;

    // With the desktop's own account (platform::Reachability::systemFlags).
    explicit InternetViewModel(QObject* parent = nullptr);
    explicit InternetViewModel(SystemState system, QObject* parent = nullptr);

    // The instance of the numbers hub, made on first use (safe from any thread) and living on
    // the main thread for the rest of the process.
    static InternetViewModel& shared();

    bool isConnected() const;

    // Answers whether the network reaches the connectivity-probe address, at once and from any
    // thread (see above). The answer is published in `isConnected` at once when called on the
    // main thread, from the main queue otherwise; a probe's later answer is published from the
    // main queue.
    Q_INVOKABLE bool checkConnection();

    // Checks afresh, for a retry the user asked for: from the system's account when it has one,
    // else from a probe started now, whatever the age of the last answer (a probe already under
    // way is followed by another, as it may have started before the network came back). The
    // answer is published, then handed to `answered` unless `context` is gone by then: at once
    // when the system knows, else when the probe answers. For the main thread.
    void checkConnectionAfresh(QObject* context, std::function<void(bool connected)> answered);

    // Forgets the last probe's answer, so the next check probes (tests).
    static void resetForTesting();

signals:
    // Emitted only when `isConnected` actually changes.
    void isConnectedChanged(bool isConnected);

private:
    // The answer known now; with `probeWhenDue`, a probe is started (or joined) when the system
    // does not know and the last probe's answer is missing or old.
    bool answer(bool probeWhenDue);
    static void startProbe(const QUrl& address);
    // Main thread: stores a probe's answer and hands it to the instances waiting for it.
    static void probeAnswered(const QUrl& address, bool connected);
    void publish(bool connected);
    // Hands the published answer to the fresh checks waiting for it.
    void answerFreshChecks();

    struct FreshCheck {
        QPointer<QObject> context;
        std::function<void(bool)> answered;
    };

    SystemState m_system;
    bool m_isConnected = false;
    QList<FreshCheck> m_freshChecks;
};
