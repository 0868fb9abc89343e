#pragma once
// MyCachedNetworkImage: a network picture kept in the disk cache of downloaded files. Its width
// and height are design sizes, multiplied by the global scale when it is made; the placeholder
// view shows while the picture loads and the error view replaces a failed one. The view owns
// the placeholder and error views it builds; the cache manager outlives it (the window's).

#include "app/controls/network_image/box_fit.h"

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class CacheManager;

struct CachedImageArgs {
    CacheManager *cacheManager = nullptr; // the default manager when absent
    std::function<QWidget *()> placeholder;
    std::function<QWidget *(const QString &error)> errorWidget;
    BoxFit fit = BoxFit::contain;
    std::optional<double> width;
    std::optional<double> height;
    Qt::Alignment alignment = Qt::AlignCenter;
};

class MyCachedNetworkImage : public QWidget
{
    Q_OBJECT
public:
    using Args = CachedImageArgs;
    enum class Status { Loading, Shown, Failed };

    explicit MyCachedNetworkImage(const QString &url, const Args &args = Args(),
                                  QWidget *parent = nullptr);

    Status status() const { return m_status; }
    const QImage &image() const { return m_image; }
    bool fromCache() const { return m_fromCache; }
    QString error() const { return m_error; }
    // The placeholder or error view shown right now, if any.
    QWidget *shownChild() const { return m_child; }
    // The scaled box, where given.
    std::optional<double> boxWidth() const { return m_width; }
    std::optional<double> boxHeight() const { return m_height; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void showChild(QWidget *child);

    Args m_args;
    std::optional<double> m_width, m_height;
    Status m_status = Status::Loading;
    QImage m_image;
    bool m_fromCache = false;
    QString m_error;
    QWidget *m_child = nullptr;
};
