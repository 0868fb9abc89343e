#pragma once
// ImageWidget: a network picture fitted to its width and aligned at the top centre, at a
// design width and height times the global scale. An address that cannot be fetched at all
// (not http or https with a host) shows the packed logo in its place; a download that fails
// later leaves the view empty. The picture is asked for once, when the view is made.

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

class ImageWidget : public QWidget
{
    Q_OBJECT
public:
    ImageWidget(const QString &url, double width, double height,
                const QString &placeholder = QStringLiteral("img/logo.png"),
                QWidget *parent = nullptr);

    bool showsLogo() const { return m_logo != nullptr; }
    bool hasPicture() const { return !m_image.isNull(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    QString m_url;
    double m_width, m_height; // scaled
    QString m_placeholder;    // kept for its owner; the view does not read it
    QImage m_image;
    QWidget *m_logo = nullptr;
};
