#pragma once

#include <QPointer>
#include <QToolButton>

/// A tool button of a palette. When it carries more than one action (a menu of alternative
/// tools) it draws a small arrow in its bottom-right corner; otherwise it looks and behaves like
/// a plain QToolButton (the colour buttons of the background tool use it so). It can carry a
/// linked object (none at first; not owned, forgotten when it dies) and an index (-1 at first)
/// for its owner's use.
///
/// GUI thread only.
class ToolPaletteButton : public QToolButton
{
    Q_OBJECT

public:
    explicit ToolPaletteButton(QWidget *parent = nullptr);

    QObject *linkedObject() const { return linked; }
    void setLinkedObject(QObject *object) { linked = object; }
    int index() const { return position; }
    void setIndex(int index) { position = index; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    /// True when the button draws the arrow that marks its menu of actions.
    bool showsMenuArrow() const;

    QPointer<QObject> linked;
    int position = -1;
};
