#pragma once

#include <QString>

/// Small builders of the HTML fragments that What's This texts and tips are written in.
/// Pure functions; any thread.
namespace cv {

/// An HTML anchor `<a href="url">text</a>`. Neither argument is escaped: both are the program's
/// own texts and help-page paths.
QString htmlLink(const QString &text, const QString &url);

/// The closing paragraph of a What's This text that links to a page of the help:
/// "<p>" + htmlLink(tr("Learn More"), page) + "</p>", or the empty string for an empty page.
/// `page` is relative to the help folder (for example "composing_the_picture.htm").
QString learnMoreParagraph(const QString &page);

} // namespace cv
