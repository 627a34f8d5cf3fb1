/*
 * Checks the palette button: it starts with no linked object and an index of -1, drops a linked
 * object once that object is destroyed, and paints a menu arrow only when it holds two or more
 * actions. The arrow is detected by grabbing the painted button and comparing it pixel by pixel
 * with a plain QToolButton painted the same way.
 */
#include "workspace/ToolPaletteButton.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QPixmap>

namespace {

/// The button as it paints itself, 32 x 32 with a plain icon.
QImage paintedButton(QToolButton &button)
{
    // Every button gets the same icon, size and auto-raise setting, so any pixel difference comes
    // from the button type or its actions alone.
    QPixmap icon(16, 16);
    icon.fill(Qt::darkGreen);
    button.setIcon(QIcon(icon));
    button.setAutoRaise(true);
    button.resize(32, 32);
    return button.grab().toImage();
}

TEST(ToolPaletteButtonTest, StartsWithoutLinkAndIndex)
{
    ToolPaletteButton button;
    EXPECT_EQ(button.linkedObject(), nullptr);
    // -1 means no index has been set.
    EXPECT_EQ(button.index(), -1);
    {
        QObject linked;
        button.setLinkedObject(&linked);
        button.setIndex(2);
        EXPECT_EQ(button.linkedObject(), &linked);
        EXPECT_EQ(button.index(), 2);
    }
    // The linked QObject was destroyed when the block ended, and the button then reports no link.
    EXPECT_EQ(button.linkedObject(), nullptr);
}

TEST(ToolPaletteButtonTest, ArrowMarksAMenuOfSeveralActionsOnly)
{
    QToolButton plain;
    const QImage plainLook = paintedButton(plain);

    QAction first(QStringLiteral("First"));
    QAction second(QStringLiteral("Second"));
    ToolPaletteButton none;
    EXPECT_EQ(paintedButton(none), plainLook);
    ToolPaletteButton one;
    one.addAction(&first);
    // A single action paints exactly like a plain tool button: no arrow.
    EXPECT_EQ(paintedButton(one), plainLook);

    ToolPaletteButton two;
    two.addAction(&first);
    two.addAction(&second);
    const QImage withArrow = paintedButton(two);
    ASSERT_EQ(withArrow.size(), plainLook.size());
    EXPECT_NE(withArrow, plainLook);
    // Only the bottom-right corner differs.
    for (int y = 0; y < withArrow.height(); ++y)
        for (int x = 0; x < withArrow.width(); ++x)
            if (withArrow.pixel(x, y) != plainLook.pixel(x, y)) {
                // Every differing pixel lies in the bottom-right 8 by 8 corner.
                EXPECT_GE(x, withArrow.width() - 8);
                EXPECT_GE(y, withArrow.height() - 8);
            }
}

} // namespace
