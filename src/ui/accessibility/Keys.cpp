#include "ui/accessibility/Keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>

#include "ui/accessibility/Focus.h"
#include "ui/accessibility/Overlays.h"
#include "ui/accessibility/Reader.h"

namespace {

// A button a widget names for a key, kept as the widget's child: a screen's back control
// (a11y::setBackControl), a dialog's default button (a11y::setDefaultButton).
constexpr char kBackMark[] = "a11y::backControl";
constexpr char kDefaultMark[] = "a11y::defaultButton";

class ButtonMark : public QObject {
public:
    ButtonMark(QWidget* owner, QAbstractButton* marked, const char* mark) : QObject(owner), button(marked)
    {
        setObjectName(QLatin1String(mark));
    }
    QPointer<QAbstractButton> button;
};

ButtonMark* markOf(const QObject* owner, const char* mark)
{
    return owner->findChild<ButtonMark*>(QLatin1String(mark), Qt::FindDirectChildrenOnly);
}

void setMark(QWidget* owner, QAbstractButton* button, const char* mark)
{
    delete markOf(owner, mark);
    if (button)
        new ButtonMark(owner, button, mark);
}

// Keys held down: one physical press is one press. A key held down repeats,
// and the platform tells so in one of three ways: presses marked as repeats (isAutoRepeat()),
// presses without a release between them, or a release and a press stamped (nearly) alike, left
// unmarked when the window system hands them over apart (X11 under load, keys sent by a tool).
// Each counts as the one press it is. Only what a window takes from the window system is judged,
// before any widget sees it; events sent to a widget directly are left as they are.
class HeldKeys {
public:
    // Takes every key press and release a window gets; true for a press that repeats a key held
    // down.
    bool isRepeat(const QKeyEvent* key)
    {
        Held& held = m_keys[key->key()];
        const ulong at = key->timestamp();
        if (key->type() == QEvent::KeyRelease) {
            held.down = false;
            held.releasedAt = at;
            return key->isAutoRepeat();
        }
        const bool stampedAlike = at != 0 && held.releasedAt != 0 && at >= held.releasedAt
                                  && at - held.releasedAt <= kRepeatGap;
        const bool repeat = key->isAutoRepeat() || held.down || stampedAlike;
        held.down = true;
        return repeat;
    }

    // The application lost the keyboard: the releases of the keys held go elsewhere.
    void forget() { m_keys.clear(); }

private:
    // A release and a press of one key this close (in the events' milliseconds) are one key held
    // down: the window system stamps a repeat's release and press alike, and no finger lifts a key
    // and presses it again that fast.
    static constexpr ulong kRepeatGap = 10;

    struct Held {
        bool down = false;
        ulong releasedAt = 0;  // the stamp of its last release; 0 when unknown
    };
    QHash<int, Held> m_keys;
};

HeldKeys& heldKeys()
{
    static HeldKeys held;
    return held;
}

// As a window takes a key from the window system, before any widget: true for a repeat of a key
// held down that acts (Return, Enter, Space, Escape) and that the focus does not type: it then
// reaches no control. A release only updates what is held.
bool dropsHeldRepeat(const QKeyEvent* key)
{
    if (!heldKeys().isRepeat(key) || key->type() != QEvent::KeyPress)
        return false;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Select:
    case Qt::Key_Escape: {
        const QWidget* focus = QApplication::focusWidget();
        return !focus || a11y::movesAbout(focus, key);
    }
    default:
        return false;
    }
}

// The default button of the alert or sheet that holds `widget`, when it has a usable one.
QAbstractButton* dialogDefault(const QWidget* widget)
{
    for (const QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (const ButtonMark* mark = markOf(w, kDefaultMark)) {
            QAbstractButton* button = mark->button;
            return button && button->isVisible() && button->isEnabled() ? button : nullptr;
        }
    }
    return nullptr;
}

// Return and Enter on the focused button press it, once per key press (a key held down does
// not press again). In an alert or sheet with a default button they press the default one
// instead, unless the keyboard had moved the focus already (`ringShown`): what the ring marks
// is what the key presses.
bool pressesFocusedButton(QWidget* receiver, QKeyEvent* key, bool ringShown)
{
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || (key->modifiers() & ~Qt::KeypadModifier))
        return false;
    auto* button = qobject_cast<QAbstractButton*>(receiver);
    if (!button)
        return false;
    if (!ringShown) {
        QAbstractButton* fallback = dialogDefault(button);
        if (fallback && fallback != button)
            return false;  // the layer presses it (pressDialogKey)
    }
    if (!key->isAutoRepeat() && button->isEnabled())
        button->click();
    key->accept();
    return true;
}

// Escape that has come up to a screen with a back control, no control inside having taken
// it, presses that control, unless an overlay covers the screen.
bool goesBack(QWidget* receiver, QKeyEvent* key)
{
    if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
        return false;
    const ButtonMark* control = markOf(receiver, kBackMark);
    QAbstractButton* back = control ? control->button.data() : nullptr;
    if (!back || !back->isVisible() || !back->isEnabled() || a11y::isCovered(receiver))
        return false;
    if (!key->isAutoRepeat())
        back->click();
    key->accept();
    return true;
}

}  // namespace

namespace a11y {

void setBackControl(QWidget* screen, QAbstractButton* back)
{
    if (!screen)
        return;
    install();
    setMark(screen, back, kBackMark);
}

void setDefaultButton(QWidget* dialog, QAbstractButton* button)
{
    if (dialog)
        setMark(dialog, button, kDefaultMark);
}

void followKeys()
{
    setKeyRule(actOnKey);
    setWindowKeyRule(dropsHeldRepeat);
    // The application lost the keyboard: the releases of the keys held go elsewhere.
    static const QMetaObject::Connection forgetting = QObject::connect(
        qApp, &QGuiApplication::applicationStateChanged, qApp, [](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive)
                heldKeys().forget();
        });
    followFocusInput();
}

bool actOnKey(QWidget* receiver, QKeyEvent* key, bool ringShown)
{
    return pressesFocusedButton(receiver, key, ringShown) || goesBack(receiver, key);
}

QAbstractButton* defaultButton(const QWidget* dialog)
{
    const ButtonMark* mark = dialog ? markOf(dialog, kDefaultMark) : nullptr;
    return mark ? mark->button.data() : nullptr;
}

bool pressDialogKey(QWidget* dialog, QKeyEvent* event, QAbstractButton* defaultButton, QAbstractButton* cancelButton)
{
    const int key = event->key();
    QAbstractButton* target = nullptr;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        target = defaultButton && defaultButton->isEnabled() && defaultButton->isVisible() ? defaultButton : nullptr;
        if (!target) {
            auto* focused = qobject_cast<QAbstractButton*>(dialog->focusWidget());
            target = focused && dialog->isAncestorOf(focused) ? focused : nullptr;
        }
    } else if (key == Qt::Key_Escape && cancelButton) {
        target = cancelButton;
    } else {
        return false;
    }
    // One press per key press: a key held down does not press again.
    if (target && !event->isAutoRepeat() && target->isEnabled() && target->isVisible())
        target->click();
    event->accept();
    return true;
}

}  // namespace a11y
