/*
 * Ties a screen to the number list of the country picked last. open keeps the country and raises a
 * State flag; a watch on the flag pushes a new PhoneNumberView each time it turns true; the pushed
 * view's destruction lowers the flag again.
 */
#include "numbers_ui/CountryLink.h"

#include "numbers_ui/DottedMapHeader.h"
#include "numbers_ui/PhoneNumberView.h"
#include "ui/view/Binding.h"
#include "ui/navigation/NavigationStack.h"

CountryLink::CountryLink(QWidget* screen, NumbersEnvironment env, bool firstSetup)
    : QObject(screen), m_screen(screen), m_env(std::move(env)), m_firstSetup(firstSetup)
{
    m_isPresented = new State(false, this);
    // The link's label: an empty view that takes no taps of its own.
    toggleOnTap(Binding<bool>::of(m_isPresented), screen);
    Binding<bool>::of(m_isPresented).watch(this, [this] {
        if (isPresented())
            present();
    });
}

PhoneNumberView* CountryLink::pushed() const
{
    return m_pushed;
}

bool CountryLink::isPresented() const
{
    return m_isPresented->value().toBool();
}

bool CountryLink::open(const Country& country)
{
    NavigationStack* stack = NavigationStack::enclosing(m_screen);
    // With no stack at all, open still goes ahead, but present then pushes nothing.
    if (stack && stack->visibleView() != m_screen)
        return false;
    m_isPresented->setValue(false);  // a list on its way out may not have said so yet
    m_country = country;
    m_isPresented->setValue(true);
    return true;
}

void CountryLink::present()
{
    NavigationStack* stack = NavigationStack::enclosing(m_screen);
    if (!stack || !m_country)
        return;
    // The view reads m_country through a binding to the link's field.
    m_pushed = new PhoneNumberView(m_env, Binding<std::optional<Country>>::field(this, &CountryLink::m_country),
                                   m_firstSetup);
    // The flag stays true for as long as the pushed view exists, and drops when it is destroyed.
    connect(m_pushed, &QObject::destroyed, this, [this] { m_isPresented->setValue(false); });
    stack->push(m_pushed, m_country->name.toUpper());
}
