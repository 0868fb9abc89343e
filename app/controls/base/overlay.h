#pragma once
// The window's overlay: layers that float above the page in window coordinates. Each layer is
// a child widget of the top-level window, kept above the page in insertion order; a layer that
// fills the window is resized with it. One overlay per top-level window, made on first use and
// owned by that window.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSize>

#include <QtWidgets/QWidget>

// The size a floating widget asks for: its hint within its own minimum and maximum.
inline QSize preferredSize(const QWidget *w)
{
    QSize hint = w->sizeHint();
    if (!hint.isValid())
        hint = w->size();
    return hint.expandedTo(w->minimumSize()).boundedTo(w->maximumSize());
}

class Overlay : public QObject
{
    Q_OBJECT
public:
    // The overlay of the window that holds `anyWidget` (or of `anyWidget` when it is a window).
    static Overlay *of(QWidget *anyWidget);

    // Puts the layer at the top; the window takes ownership. `fill` keeps it window-sized.
    void insert(QWidget *layer, bool fill);
    // Takes the layer out and deletes it (later, so a layer may remove itself from its own
    // event handler).
    void remove(QWidget *layer);
    bool contains(const QWidget *layer) const;
    QWidget *window() const { return m_window; }
    QSize size() const;
    QList<QWidget *> layers() const;

signals:
    void resized(QSize size);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit Overlay(QWidget *window);
    void restack();

    QWidget *m_window;
    struct Layer {
        QPointer<QWidget> widget;
        bool fill;
    };
    QList<Layer> m_layers;
};
