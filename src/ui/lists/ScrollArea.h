#pragma once

class QScrollArea;
class QWidget;

namespace view {

// A scroll area that shows what lies under it: no frame, no scroll bars, its viewport unfilled, and
// no tab stop of its own (the controls inside take the focus and the area scrolls to the one
// focused). Its content widget, once set, needs its own
// setAutoFillBackground(false) after setWidget(), which turns it on.
QScrollArea* transparentScrollArea(QWidget* parent);

}  // namespace view
