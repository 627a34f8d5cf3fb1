/*
 * Lays the tab bar over a page stack in a margin-free column and forwards each page call to the
 * stack; the bar's selection never switches pages by itself.
 */
#include "workspace/IVTabWidget.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

IVTabWidget::IVTabWidget(QTabBar *tabBar, QWidget *parent)
    : QWidget(parent), bar(tabBar), pages(new QStackedWidget(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    // Stretch 1 gives the pages all spare height; the bar keeps its own.
    column->addWidget(pages, 1);
}

int IVTabWidget::indexOf(QWidget *page) const
{
    return pages->indexOf(page);
}

int IVTabWidget::addPage(QWidget *page)
{
    return pages->addWidget(page);
}

QWidget *IVTabWidget::currentPage() const
{
    return pages->currentWidget();
}

int IVTabWidget::pageCount() const
{
    return pages->count();
}

void IVTabWidget::showPage(int index)
{
    if (index >= 0 && index < pages->count())
        pages->setCurrentIndex(index);
}
