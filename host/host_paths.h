#pragma once
// Where the host keeps its per-user files on Linux.
//
// Resource directory (the lock files "/lock" and "/lockFloat"): "<writable>/resources", where
// <writable> is $TESSALY_HOME when set (tests and the dev server use it to stay isolated), else
// the application-support directory (QStandardPaths::AppDataLocation, ~/.local/share/Tessaly).
// An installed program's own directory is read-only on Linux, hence the writable location.
//
// Link directory (the window link's Unix socket): "$XDG_RUNTIME_DIR/tessaly", or
// "/tmp/tessaly-<uid>" without a runtime directory. It must be a real directory owned by the
// user with mode 0700, so nobody else can even reach the socket.

#include <QString>

namespace tessaly::host {

QString writableDirectory();
// Created on demand; empty when it cannot be made.
QString resourceDirectory();
// Created with mode 0700 on demand. Empty (and the reason in *error) when it is missing and
// cannot be made, or when it exists but belongs to someone else or is open to others.
QString linkDirectory(QString* error = nullptr);

} // namespace tessaly::host
