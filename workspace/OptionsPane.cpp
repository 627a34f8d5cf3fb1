/*
 * Builds a one-row options pane of two widget groups split by a vertical separator.
 */
#include "workspace/OptionsPane.h"

#include "workspace/VerticalSeparator.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QWidget>

namespace cv {

QWidget *twoGroupPane(QWidget *left, QWidget *right)
{
    auto *pane = new QWidget;
    auto *layout = new QHBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(left);
    layout->addWidget(verticalSeparator());
    layout->addWidget(right);
    // The stretch keeps both groups at their natural width on the left.
    layout->addStretch(1);
    return pane;
}

} // namespace cv
