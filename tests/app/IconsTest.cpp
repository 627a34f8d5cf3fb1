#include "app/MainWindowFixture.h"

#include "workspace/GmTool.h"
#include "workspace/ToolBarPalette.h"
#include "workspace/ToolOptions.h"

#include <QActionGroup>
#include <QLabel>
#include <QToolButton>
#include <QWidgetAction>

namespace {

constexpr int kIconSide = 48;

/// True when `image` has at least one pixel that is not fully transparent.
bool hasInk(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(row[x]) > 0)
                return true;
        }
    }
    return false;
}

/// True when the icon is not null and draws something at the palette's size.
bool showsAPicture(const QIcon &icon)
{
    return !icon.isNull() && hasInk(icon.pixmap(QSize(kIconSide, kIconSide)).toImage());
}

const char *tabName(ImageView::ViewTab tab)
{
    switch (tab) {
    case ImageView::Workspace:
        return "1. Delete Background";
    case ImageView::Compose:
        return "2. Compose Picture";
    case ImageView::Effects:
        return "3. Add Effects";
    default:
        return "4. Final Image";
    }
}

const ImageView::ViewTab kTabs[]
    = {ImageView::Workspace, ImageView::Compose, ImageView::Effects, ImageView::Final};

class IconsTest : public MainWindowFixture
{
protected:
    /// The palette's buttons on the current tab (caption labels excluded), by action.
    QList<QAction *> paletteEntries() const
    {
        QList<QAction *> entries;
        for (QAction *entry : window->findChild<ToolBarPalette *>()->actions()) {
            if (!entry->isSeparator() && !qobject_cast<QWidgetAction *>(entry))
                entries.append(entry);
        }
        return entries;
    }

    /// The options bar's header: the icon label and the caption label, its first two labels.
    static QPair<QLabel *, QLabel *> toolHeader()
    {
        const QList<QLabel *> labels = ToolOptions::instance()->findChildren<QLabel *>(
            QString(), Qt::FindDirectChildrenOnly);
        return labels.size() < 2 ? QPair<QLabel *, QLabel *>()
                                 : qMakePair(labels.at(0), labels.at(1));
    }
};

TEST_F(IconsTest, EveryPaletteButtonShowsAPictureOnEveryTab)
{
    makeWindow();
    ASSERT_TRUE(openAndWait(writePicture("a.png")));
    for (const ImageView::ViewTab tab : kTabs) {
        showTab(tab);
        const QList<QAction *> entries = paletteEntries();
        EXPECT_FALSE(entries.isEmpty()) << tabName(tab);
        for (QAction *entry : entries) {
            auto *button = qobject_cast<QToolButton *>(
                window->findChild<ToolBarPalette *>()->widgetForAction(entry));
            ASSERT_NE(button, nullptr) << tabName(tab) << ": " << entry->text().toStdString();
            EXPECT_TRUE(showsAPicture(button->icon()))
                << tabName(tab) << ": " << entry->text().toStdString();
        }
    }
}

/// Each tool selected from the palette shows its picture and its name at the head of the options
/// bar.
TEST_F(IconsTest, EveryPaletteToolShowsItsPictureAndNameInTheOptionsBar)
{
    makeWindow();
    ASSERT_TRUE(openAndWait(writePicture("a.png")));
    const QList<QAction *> tools = GmTool::actionGroup()->actions();
    int selected = 0;
    for (const ImageView::ViewTab tab : kTabs) {
        showTab(tab);
        for (QAction *entry : paletteEntries()) {
            if (!tools.contains(entry))
                continue; // Undo, Redo and Save are commands, not tools
            entry->trigger();
            const QString name = entry->text();
            ASSERT_TRUE(entry->isChecked()) << tabName(tab) << ": " << name.toStdString();
            const auto [icon, caption] = toolHeader();
            ASSERT_NE(icon, nullptr);
            ASSERT_NE(caption, nullptr);
            EXPECT_TRUE(hasInk(icon->pixmap().toImage()))
                << tabName(tab) << ": " << name.toStdString();
            EXPECT_TRUE(caption->isVisibleTo(ToolOptions::instance())) << name.toStdString();
            EXPECT_EQ(caption->text(), name) << tabName(tab);
            ++selected;
        }
    }
    // Eight masking tools; the two composition tools with the composition's Pan and Zoom; the
    // four effects with Pan and Zoom again; the improve-quality tool.
    EXPECT_EQ(selected, 19);
}

/// Every tool's action has a picture, except the two the user never sees: the tool that is
/// current when no other is, and the cut-out preview that reaches no menu and no palette.
TEST_F(IconsTest, EveryToolButTheHiddenOnesHasAPicture)
{
    makeWindow();
    const QStringList withoutPicture = {"No Tool", "Preview Cut-out"};
    const QList<QAction *> tools = GmTool::actionGroup()->actions();
    ASSERT_GE(tools.size(), 19);
    for (QAction *tool : tools) {
        if (withoutPicture.contains(tool->text()))
            EXPECT_TRUE(tool->icon().isNull()) << tool->text().toStdString();
        else
            EXPECT_TRUE(showsAPicture(tool->icon())) << tool->text().toStdString();
    }
}

/// The window's commands that carry a picture.
TEST_F(IconsTest, CommandsWithAPictureShowIt)
{
    makeWindow();
    const char *const commands[] = {
        "&Open...",
        "&Save",
        "&Undo",
        "&Redo",
        "Zoom &In",
        "Zoom &Out",
        "&Clean All",
        "Clean All &Keep",
        "Clean All &Delete",
        "Clean All &Blend",
        "Clean &Last Selection",
        "Create Cu&t-Out",
    };
    for (const char *text : commands) {
        QAction *command = action(QString::fromLatin1(text));
        ASSERT_NE(command, nullptr) << text;
        EXPECT_TRUE(showsAPicture(command->icon())) << text;
    }
}

} // namespace
