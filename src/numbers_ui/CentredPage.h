#pragma once

class QWidget;

// A page of a screen's stacked pages that holds `content` in its middle, raised by `lift` points
// (a spinner or an error notice that stands a little above the centre).
QWidget* centredPage(QWidget* content, int lift);
