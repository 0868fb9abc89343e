/*
 * Accepts only http and https URLs with a host before handing them to the system browser, and
 * checks picture names against absolute paths, backslashes, schemes and dot segments.
 */
#include "app/controls/notices/url_guard.h"

#include "app/controls/base/controls_env.h"

#include <QtGui/QDesktopServices>

namespace UrlGuard {

QUrl webUrl(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || url.host().isEmpty())
        return {};
    return url;
}

bool openWebUrl(const QString &text)
{
    const QUrl url = webUrl(text);
    if (!url.isValid()) {
        ControlsEnv::logE(QStringLiteral("refused to open a link that is not a web address"));
        return false;
    }
    return QDesktopServices::openUrl(url);
}

bool isSafeAssetName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QLatin1Char(':')))
        return false;
    // Only whole segments are tested, so "img/../x.png" is refused while "a..b.png" passes.
    const auto parts = name.split(QLatin1Char('/'));
    for (const QString &part : parts)
        if (part == QLatin1String("..") || part == QLatin1String("."))
            return false;
    return true;
}

} // namespace UrlGuard
