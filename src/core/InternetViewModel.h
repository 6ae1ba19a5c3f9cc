#pragma once

#include <QObject>

#include <chrono>

// The connectivity check: one test of whether the network reaches the connectivity-probe
// address, published as `isConnected`.
//
// The root view makes its own instance; shared() is a second, independent one for the numbers
// hub. Each holds the result of its own last check; `isConnected` changes only when
// checkConnection() runs on that instance.
class InternetViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY isConnectedChanged)

public:
    // How long one check may block its caller.
    static constexpr std::chrono::milliseconds kProbeTimeout{1000};
    // How long an answer is reused: checks of the same address within this time (a screen
    // appearing while the hub starts its fetches, say) take the last answer without probing
    // again. The answer is shared by all instances; each still publishes only its own checks.
    static constexpr std::chrono::milliseconds kAnswerLifetime{2000};

    explicit InternetViewModel(QObject* parent = nullptr);

    // The instance of the numbers hub, made on first use (safe from any thread) and living on
    // the main thread for the rest of the process.
    static InternetViewModel& shared();

    bool isConnected() const;

    // Tests whether a TCP connection to the connectivity-probe address can be made and returns
    // the answer. Synchronous: it blocks the calling thread for at most kProbeTimeout, less
    // when a recent answer is reused. The answer is published in `isConnected` at once when
    // called on the main thread, and from the main queue otherwise.
    Q_INVOKABLE bool checkConnection();

    // Forgets the reused answer, so the next check probes (tests).
    static void resetForTesting();

signals:
    // Emitted only when `isConnected` actually changes.
    void isConnectedChanged(bool isConnected);

private:
    void publish(bool connected);

    bool m_isConnected = false;
};
