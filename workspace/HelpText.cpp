/*
 * Assembles What's This HTML fragments as plain strings.
 */
#include "workspace/HelpText.h"

#include <QObject>

namespace cv {

QString htmlLink(const QString &text, const QString &url)
{
    // One multi-argument arg pass, so a % inside url is never re-substituted.
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(url, text);
}

QString learnMoreParagraph(const QString &page)
{
    if (page.isEmpty())
        return QString();
    return QStringLiteral("<p>") + htmlLink(QObject::tr("Learn More"), page)
        + QStringLiteral("</p>");
}

} // namespace cv
