#pragma once
// The advertisement shown after the home page opens: the picture over a darkened window; a
// tap on the picture opens the link (web addresses only), a tap beside it closes the popup.

#include "app/controls/base/base_popup_panel.h"

class MyImageView;

class ADPanel : public BasePopupPanel
{
    Q_OBJECT
public:
    ADPanel(const QString &pictureUrl, const QString &linkUrl, QWidget *parent = nullptr);
    // Queues the advertisement under the key "ad" when the configuration names a picture.
    static void showFromConfig();
    QSize sizeHint() const override { return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX}; }
    MyImageView *picture() const { return m_picture; }
    QString link() const { return m_link; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    MyImageView *m_picture;
    QString m_link;
};
