#pragma once

#include <functional>

class QUrl;

/// The one way the application shell opens an address in the user's web browser. Every web page,
/// help page and download page goes through open(), so a test can catch them all in one place.
///
/// GUI thread only.
class WebBrowser
{
public:
    /// Receives every address; its result is open()'s.
    using Handler = std::function<bool(const QUrl &url)>;

    /// Hands `url` to the handler (by default the desktop's browser through QDesktopServices);
    /// true when it was accepted.
    static bool open(const QUrl &url);

    /// Replaces the handler; an empty one restores the desktop's browser. Tests use this to see
    /// the addresses; production code never calls it.
    static void setHandler(Handler handler);
};
