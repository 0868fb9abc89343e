#pragma once
// Checks for addresses and names that come from the configuration or server content before
// they are opened or resolved.

#include <QtCore/QString>
#include <QtCore/QUrl>

namespace UrlGuard {

// The address as a URL when it is an http or https URL with a host; an invalid URL otherwise
// (file:, javascript:, custom schemes and relative text are refused).
QUrl webUrl(const QString &text);

// Opens the address in the system browser when webUrl accepts it; logs and refuses otherwise.
bool openWebUrl(const QString &text);

// A picture name that may be looked up in the packed store or the resources: relative, no
// "..", no backslash, no scheme.
bool isSafeAssetName(const QString &name);

} // namespace UrlGuard
