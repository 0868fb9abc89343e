#pragma once
// The window's root view until the real start-up exists: the program's name and which window
// this is (key and index). The main window closes when the window system asks it to.

#include <QWidget>

class PlaceholderView : public QWidget {
    Q_OBJECT
public:
    PlaceholderView(const QString& key, int index, const QString& title, QWidget* parent = nullptr);
};
