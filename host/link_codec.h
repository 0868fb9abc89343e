#pragma once
// Reading and writing the QDataStream bodies of window-link frames.

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>

namespace tessaly::host {

template <typename... T>
QByteArray packBody(const T&... values)
{
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    (out << ... << values);
    return body;
}

// True only when every value was read and nothing is left over.
template <typename... T>
bool unpackBody(const QByteArray& body, T&... values)
{
    QDataStream in(body);
    in.setVersion(QDataStream::Qt_6_4);
    (in >> ... >> values);
    return in.status() == QDataStream::Ok && in.atEnd();
}

} // namespace tessaly::host
