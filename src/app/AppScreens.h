#pragma once

#include "app/ContentView.h"

struct NumbersEnvironment;

// The app's own screens, made with the root view's models: the first-run chooser, and the tab
// bar's screens. The root view makes them once its models exist.
ContentView::Screens appScreens(ContentView& root);

// What the number screens take from the app: the root view's hub and connectivity check, the
// app's offline and error notices, the anchored banner slot, and the shared full-screen ad
// manager.
NumbersEnvironment numbersEnvironment(ContentView& root);
// Gives `env` the app's offline and error notices.
void useAppNotices(NumbersEnvironment& env);
