/*
 * Centres content between two equal stretches; the bottom margin of twice lift raises it by lift,
 * so a lift of 10 gives a 20-point margin and a 10-point rise.
 */
#include "numbers_ui/CentredPage.h"

#include <QVBoxLayout>
#include <QWidget>

QWidget* centredPage(QWidget* content, int lift)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 2 * lift);
    column->addStretch(1);
    column->addWidget(content, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}
