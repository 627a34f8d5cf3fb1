#pragma once

#include <QTextBrowser>

/// The tip window's text view. A clicked link never navigates inside the view: a link without a
/// scheme is a help page and is resolved as help root + "/" + the link text (tolerant parsing);
/// every link is then handed to the desktop's URL handler (QDesktopServices::openUrl), so help
/// pages and web links open in the system's browser and the view keeps its text. An empty URL
/// does nothing. The help root comes from the shell services; without them it is empty.
/// GUI thread only.
class Browser : public QTextBrowser
{
    Q_OBJECT

public:
    explicit Browser(QWidget *parent = nullptr);

protected:
    void doSetSource(const QUrl &url, QTextDocument::ResourceType type) override;
};
