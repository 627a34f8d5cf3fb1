#pragma once

#include <QWidget>

class QStackedWidget;
class QTabBar;

/// The image view's tab widget: the view's own tab bar over a stack of pages. Unlike a
/// QTabWidget it lets several tabs share one page; which page a tab shows is the image view's
/// decision (it calls `showPage`). GUI thread only.
class IVTabWidget : public QWidget
{
    Q_OBJECT

public:
    /// Installs `tabBar` (reparented to this widget) above an empty page stack.
    IVTabWidget(QTabBar *tabBar, QWidget *parent);

    /// Index of `page` in the stack, or -1.
    int indexOf(QWidget *page) const;
    /// Appends `page` to the stack (which takes ownership); returns its index.
    int addPage(QWidget *page);
    QWidget *currentPage() const;
    int pageCount() const;

public slots:
    /// Makes the page at `index` current; an index out of range changes nothing.
    void showPage(int index);

private:
    QTabBar *bar;
    QStackedWidget *pages;
};
