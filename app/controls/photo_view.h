#pragma once
// The zoomable picture on a graphics view: fitted whole at first, zoomed by the wheel about the
// pointer (x1.1 / x0.9) and sprung back into its limits (contained .. covered x1.5), dragged
// within the edges and thrown on 100 pixels by a fast release, fitted again on resize while in
// a named state. It loads http(s) pictures with a progress ring and packed pictures by name,
// and shows a broken-picture mark when loading fails. MyPhotoBrowser pages through a list on
// black with a counter, a close button and dots; MyNinePicture is a thumbnail that opens it.

#include "app/controls/photo_view_math.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtWidgets/QGraphicsView>

#include <functional>

class QGraphicsPixmapItem;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;
class QVariantAnimation;

namespace PhotoSource {
// Whether a picture text names a network picture: an http or https URL with a host.
bool isNetwork(const QString &picture);
// Whether a non-network picture text is a plain packed-picture name (no absolute path, no
// "..", no scheme, no backslash).
bool isSafeName(const QString &picture);
} // namespace PhotoSource

class PhotoView : public QGraphicsView
{
    Q_OBJECT
public:
    enum class Status { Loading, Shown, Failed };
    explicit PhotoView(QWidget *parent = nullptr);
    ~PhotoView() override;

    // Loads a network picture or a packed picture by name.
    void load(const QString &picture);
    void setPicture(const QPixmap &pixmap);
    void setFailed();

    Status status() const { return m_status; }
    double progress() const { return m_progress; }
    double scaleFactor() const { return m_scale; }
    QPointF position() const { return m_pos; }
    PhotoViewScaleState scaleState() const { return m_state; }
    ScaleBoundaries boundaries() const;
    // A visible change of state animates to the scale it stands for.
    void setScaleState(PhotoViewScaleState state);
    bool isAnimating() const;
    // Whether a drag of dx sideways would move the picture (it is wider than the view and not
    // at that edge yet); a pager around it takes the drags that would not.
    bool canPanHorizontally(double dx) const;

    std::function<void()> onTap;
    std::function<void()> onLongPress;
    PhotoScale maxScale = PhotoViewComputedScale::covered() * 1.5;

signals:
    void scaleStateChanged(PhotoViewScaleState state);

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void apply();
    void setState(PhotoViewScaleState s);
    void animateTo(double scale, QPointF position);
    void springBack();

    Status m_status = Status::Loading;
    double m_progress = 0;
    QGraphicsPixmapItem *m_item = nullptr;
    QSizeF m_child;
    double m_scale = 1;
    QPointF m_pos;
    PhotoViewScaleState m_state = PhotoViewScaleState::initial;
    QVariantAnimation *m_anim;
    double m_fromScale = 1, m_toScale = 1;
    QPointF m_fromPos, m_toPos;
    // Gesture.
    bool m_down = false;
    bool m_moved = false;
    bool m_longPressed = false;
    QPointF m_pressPos, m_startPos, m_lastPos;
    double m_scaleAtPress = 1;
    QElapsedTimer m_clock;
    qint64 m_lastTime = 0;
    QPointF m_velocity;
    QTimer *m_longPress;
    QPointer<QNetworkReply> m_reply;
};

class MyPhotoBrowser : public QWidget
{
    Q_OBJECT
public:
    explicit MyPhotoBrowser(const QStringList &pictures, QWidget *parent = nullptr);
    int currentIndex() const { return m_index; }
    // Jumps to a page.
    void setCurrentIndex(int i);
    QString counterText() const;
    bool showsCounter() const { return m_pictures.size() > 1; }
    PhotoView *page(int i) const;
    // The pager's offset in pages (1.5 is halfway from the second page to the third); below 0
    // or above the last page while it overshoots an end.
    double pagePosition() const { return m_pagePos; }
    bool isSettling() const;
    // Runs when the browser closes (close button or a tap on the picture).
    std::function<void()> onClose;

protected:
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void close();
    void setPagePosition(double pos);
    void settleTo(int page);
    void layoutPages();

    QStringList m_pictures;
    int m_index = 0;
    double m_pagePos = 0;
    QWidget *m_strip;
    QList<PhotoView *> m_pages;
    QWidget *m_chrome;
    QWidget *m_closeButton;
    QVariantAnimation *m_settle;
    // A sideways drag that the page under it could not take.
    enum class Drag { none, undecided, paging, picture } m_drag = Drag::none;
    QPointF m_pressPos, m_lastPos;
    double m_dragStartPos = 0;
    double m_velocity = 0; // pages per second
    QElapsedTimer m_dragClock;
    qint64 m_lastMoveTime = 0;
};

class MyNinePicture : public QWidget
{
    Q_OBJECT
public:
    MyNinePicture(const QStringList &pictures, double height = 0, double width = 0,
                  const QString &newsId = QString(), QWidget *parent = nullptr);
    ~MyNinePicture() override;
    bool hasPicture() const { return !m_thumb.isNull(); }
    // The ImageWidget that shows a web picture, else null.
    QWidget *networkView() const { return m_network; }
    // Records a view of a news picture; runs only with a news id.
    std::function<void(const QString &newsId, const QString &picture)> onReadNewsImg;
    QSize sizeHint() const override;
    // The browser opened by the last click, while it is shown.
    MyPhotoBrowser *browser() const { return m_browser.data(); }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    QStringList m_pictures;
    double m_height, m_width;
    QString m_newsId;
    QPixmap m_thumb;
    QPointer<MyPhotoBrowser> m_browser;
    QWidget *m_network = nullptr; // the ImageWidget of a web picture
};
