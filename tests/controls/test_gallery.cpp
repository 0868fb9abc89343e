// Renders the controls in both skins at the three scales to PNG files under
// <build>/screenshots/ for a person to look at.

#include "controls_fixture.h"

#include "app/controls/base/base_control.h"
#include "app/controls/base/glyphs.h"
#include "app/controls/base/scaled.h"
#include "app/controls/input/box_input_field.h"
#include "app/controls/input/hover_buttons.h"
#include "app/controls/input/selectors.h"
#include "app/controls/input/stepper_fields.h"
#include "app/controls/notices/alert_dialog.h"
#include "app/controls/notices/loading_indicator.h"
#include "app/controls/notices/order_confirm_dialog.h"
#include "app/controls/notices/remind_panel.h"
#include "app/controls/notices/slide_verify.h"
#include "app/controls/network_image/cache_manager.h"
#include "app/controls/network_image/cached_network_image.h"
#include "app/controls/network_image/image_widget.h"
#include "tests/net/http_peer.h"

#include <QtCore/QBuffer>

#include <QtCore/QDir>
#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace controls_test;

namespace {
// Paints the skin's Bg color over the whole widget and only then lets ShadowHost paint, so grabbed
// images show the page color behind the controls. The painter is ended first because Qt lets only
// one QPainter be active on a widget at a time.
class Sheet : public ShadowHost
{
protected:
    void paintEvent(QPaintEvent *e) override
    {
        QPainter p(this);
        p.fillRect(rect(), ControlsEnv::skin(ControlsEnv::SkinColor::Bg));
        p.end();
        ShadowHost::paintEvent(e);
    }
};

// Puts the child inside a plain widget with scaled 12-unit margins and returns whatever
// BaseControl::singleBg builds around it from the title and width. The margins are read from the
// current scale, so this must be called after setScale.
QWidget *framed(QWidget *child, const QString &title, double width)
{
    SingleBgArgs a;
    a.title = title;
    a.width = width;
    auto *inner = new QWidget;
    auto *lay = new QVBoxLayout(inner);
    lay->setContentsMargins(Scaled::toMargins(Scaled::all(12)));
    lay->addWidget(child);
    return BaseControl::singleBg(inner, a);
}

// Builds one of each input control with callbacks that do nothing, so the controls only render and
// never act on input. Spacing and sizes come from Scaled, so the current scale and skin must
// already be set.
QWidget *inputsColumn()
{
    auto *w = new QWidget;
    auto *col = new QVBoxLayout(w);
    col->setSpacing(Scaled::px(Scaled::v(8)));
    BoxInputField::Args a;
    // A hint with no initial text, so the field renders in its empty, hint-showing state.
    a.hint = QStringLiteral("Enter code/name/Jianpin search");
    col->addWidget(new BoxInputField(a));
    BoxInputField::Args pw;
    pw.initial = QStringLiteral("secret");
    // hiddenText with an initial value shows the field in its masked state.
    pw.hiddenText = true;
    col->addWidget(new BoxInputField(pw));
    auto *center = new BoxCenterInputField(2, [](const QString &) {}, QStringLiteral("价格"), 0.2);
    // The shown value is set after construction through updateText rather than through the
    // constructor.
    center->updateText(QStringLiteral("3907.40"));
    col->addWidget(center);
    col->addWidget(new BoxRBtnInputField(QStringLiteral("数量"), QStringLiteral("1"), 0,
                                         [](const QString &) {}, 30, 0));
    auto *row = new QHBoxLayout;
    // The icon row mixes named Glyphs with raw code points. Each icon gets the Font and LightFont
    // skin colors, so both skins show a different pair.
    for (char32_t g : {Glyphs::Close, Glyphs::ChevronDown, Glyphs::ChevronLeft, Glyphs::DoubleRight,
                       Glyphs::Refresh, char32_t(0xE530), char32_t(0xE53A), char32_t(0xE59D),
                       char32_t(0xE593), char32_t(0xE594)})
        row->addWidget(new HoverLightIcon(ControlsEnv::skin(ControlsEnv::SkinColor::Font),
                                          ControlsEnv::skin(ControlsEnv::SkinColor::LightFont), g, 16));
    // The stretch packs the icons to the left instead of spreading them across the column width.
    row->addStretch(1);
    col->addLayout(row);
    auto *marks = new QHBoxLayout;
    // One checked and one unchecked box, so both states appear side by side.
    marks->addWidget(new RoundCheckBox(true, 18, std::nullopt, [](bool) {}));
    marks->addWidget(new RoundCheckBox(false, 18, std::nullopt, [](bool) {}));
    marks->addWidget(new IconStar(3, nullptr, {}));
    marks->addWidget(new IconStar(2, nullptr, {}));
    marks->addStretch(1);
    col->addLayout(marks);
    // The initial selection is given by its label text, which matches the second of the three
    // labels.
    col->addWidget(new LabelSelectorBtn({"近一周", "近一月", "近三月"}, QStringLiteral("近一月"), [](int) {}));
    LabelButton::Args lb;
    lb.text = QStringLiteral("规则说明");
    lb.normalColor = ControlsEnv::skin(ControlsEnv::SkinColor::LightFont);
    lb.hoverColor = ControlsEnv::skin(ControlsEnv::SkinColor::Orange);
    lb.trailing = Glyphs::ChevronRight;
    // LightFont is the normal color and Orange is the hover color. A still screenshot shows only
    // the normal one.
    col->addWidget(new LabelButton(lb));
    col->addWidget(new IconText(QStringLiteral("美国至11月20日当周初请失业金人数(万人)，前值与预期"),
                                0xE530, ControlsEnv::skin(ControlsEnv::SkinColor::Font), Scaled::v(12)));
    return w;
}

// Builds a column with one RemindItem card for each of the four RemindType values, stacked with no
// margins or spacing so the cards touch.
QWidget *reminders()
{
    auto *w = new QWidget;
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    const std::pair<RemindType, const char *> kinds[] = {
        {RemindType::info, "下单成功"}, {RemindType::warn, "行情连接不稳定"},
        {RemindType::error, "网络连接不可用"}, {RemindType::live, "正在直播[早盘解读], 欢迎前往收看节目"}};
    // Each pair gives the card type and its UTF-8 message, which QString::fromUtf8 converts
    // because the array holds plain char pointers.
    for (const auto &[type, text] : kinds) {
        RemindData d;
        d.type = type;
        d.message = QString::fromUtf8(text);
        auto *card = new RemindItem(d, 1);
        // The width is scaled, so the cards widen with the scale in each screenshot.
        card->setFixedWidth(Scaled::px(Scaled::v(348)));
        // The controller may be null, so it is checked first. When present, it is jumped to its
        // full duration so the grab shows the finished animation instead of the first frame.
        if (card->animationController())
            card->animationController()->setCurrentTime(card->animationController()->duration());
        col->addWidget(card);
    }
    return w;
}
} // namespace

// An empty fixture. It inherits the window, scale and skin setup from ControlsTest.
class Gallery : public ControlsTest
{
};

// Two skins times three scales give six PNG files, each rebuilt from scratch.
TEST_F(Gallery, RendersBothSkinsAtThreeScales)
{
    const QString dir = QStringLiteral(TESSALY_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    for (int skin : {0, 1}) {
        for (double scale : {1.0, 1.25, 1.5}) {
            // Skin, scale and theme are set before any widget is built, because the controls read
            // colors and Scaled sizes while they are constructed (for example, the shadow color
            // below). Setting them later would leave the values of the previous pass.
            SkinMgr::setSkinIndex(skin);
            setScale(scale);
            BaseControl::applyTheme(qApp, skin);
            // The sheet lives on the stack and owns the grid and every widget added to it, so all
            // of them are deleted at the end of each pass.
            Sheet sheet;
            auto *grid = new QGridLayout(&sheet);
            // One scaled gap serves as the outer margin and both spacings, so the whole sheet
            // grows with the scale.
            const int gap = Scaled::px(Scaled::v(60));
            grid->setContentsMargins(gap, gap, gap, gap);
            grid->setHorizontalSpacing(gap);
            grid->setVerticalSpacing(gap);
            AlertArgs alert;
            alert.text = QStringLiteral("确定删除选中的自选合约吗？");
            alert.strOK = QStringLiteral("确定");
            alert.strCancel = QStringLiteral("取消");
            alert.showConfirmation = true;
            // The alert dialog sits in a PanelFrame with a transparent fill, radius 2 and a 48
            // blur shadow in ShadowB. Zero margins let the dialog fill the frame.
            auto *alertFrame = new PanelFrame;
            alertFrame->fill = Qt::transparent;
            alertFrame->radius = 2;
            alertFrame->shadowColor = ControlsEnv::skin(ControlsEnv::SkinColor::ShadowB);
            alertFrame->shadowBlur = 48;
            auto *al = new QVBoxLayout(alertFrame);
            al->setContentsMargins(0, 0, 0, 0);
            al->addWidget(new MyAlertDialog(alert));
            // Grid placement: the alert, the inputs (spanning rows 0 and 1) and the confirmation
            // sit in row 0; the reminders and the loading/empty box sit in row 1; the slide check
            // sits alone in row 2.
            grid->addWidget(alertFrame, 0, 0, Qt::AlignTop);
            grid->addWidget(framed(inputsColumn(), QStringLiteral("输入控件"), 360), 0, 1, 2, 1, Qt::AlignTop);
            grid->addWidget(reminders(), 1, 0, Qt::AlignTop);
            // The confirmation gets a single MyLabel line and an empty string as its second
            // argument, wrapped by singleBg without any SingleBgArgs.
            auto *confirm = BaseControl::singleBg(
                new ZovoVevIzarud({new MyLabel(QStringLiteral("合约: au2406  买入开仓  1手  @ 480.20"),
                                               ControlsEnv::fontSize(ControlsEnv::FontSize::Default),
                                               ControlsEnv::skin(ControlsEnv::SkinColor::Font))},
                                  QString()));
            grid->addWidget(confirm, 0, 2, Qt::AlignTop);
            auto *misc = new QWidget;
            auto *mcol = new QVBoxLayout(misc);
            // The loading indicator is centered horizontally above the empty-list widget.
            mcol->addWidget(new LoadingIndicator, 0, Qt::AlignHCenter);
            mcol->addWidget(NoDataWidget::noDataUI());
            grid->addWidget(framed(misc, QStringLiteral("加载与空列表"), 240), 1, 2, Qt::AlignTop);
            // iResIndex is static and moves forward each time a SlideVerifyWidget is built.
            // Resetting it to -1 makes every pass start at picture 0, so all six screenshots show
            // the same picture.
            SlideVerifyWidget::iResIndex = -1;
            grid->addWidget(new SlideVerifyWidget, 2, 0, Qt::AlignTop);
            // The sheet is never shown, so adjustSize sizes it from its layout before grab renders
            // it off screen.
            sheet.adjustSize();
            const QImage img = sheet.grab().toImage();
            // The scale becomes an integer percent in the name: 1.25 gives controls_dark_125.png
            // for skin 1, and 1.0 gives controls_day_100.png for skin 0.
            const QString name = QStringLiteral("%1/controls_%2_%3.png")
                                     .arg(dir, skin ? QStringLiteral("dark") : QStringLiteral("day"))
                                     .arg(int(scale * 100));
            ASSERT_TRUE(img.save(name)) << name.toStdString();
            // Checks that the layout grew with the scale: at 1.5 the image must be wider than 1350
            // pixels.
            EXPECT_GT(img.width(), 900 * scale);
        }
    }
}

// Every packed picture on the day and the dark background, and the network picture views with
// a picture from the disk cache, their placeholder and their error view.
TEST_F(Gallery, RendersPackedPicturesAndNetworkImages)
{
    const QString dir = QStringLiteral(TESSALY_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    QStringList names;
    for (const char *n : {"img/ScanCode.png", "img/about.png", "img/account_0.png", "img/account_1.png",
                          "img/actor.png", "img/add.png", "img/analyse.png", "img/btnEdit_sel.png",
                          "img/caption/captionClose.png", "img/caption/captionMax.png",
                          "img/caption/captionMin.png", "img/caption/captionRestore.png",
                          "img/caption/captionTitle.png", "img/capture_logo.png", "img/chart_max.png",
                          "img/chart_min.png", "img/clock.png", "img/closeM.png", "img/close_stock.png",
                          "img/coin.png", "img/dragRound.png", "img/dragRound2.png", "img/drawToolFlag.png",
                          "img/flashRect.png", "img/futu_icon_0.png", "img/futu_icon_1.png",
                          "img/ic_layout.png", "img/icons/ic_aboutBg.png", "img/icons/ic_aboutBgD.png",
                          "img/icons/ic_coinBg.png", "img/icons/ic_logo.png", "img/icons/ic_logoD.png",
                          "img/loadingLeft.png", "img/loginBg.png", "img/loginTitle.png",
                          "img/loginTitle_day.png", "img/logo2.png", "img/mainFutu.png", "img/moveLeft.png",
                          "img/moveRight.png", "img/new.png", "img/notesContent.png", "img/notesImage.png",
                          "img/notesLink.png", "img/notesMarket.png", "img/notesVideo.png",
                          "img/notifyTitle.png", "img/notifyTitleD.png", "img/rank/ic_rank.png",
                          "img/rank/rankTitle.png", "img/rank/rankTitleD.png", "img/rank/select.png",
                          "img/rank/selectD.png", "img/read.png", "img/remLock01.png",
                          "img/showcase/showcase1.png", "img/showcase/showcase2.png",
                          "img/showcase/showcase3.png", "img/showcase/showcase4.png",
                          "img/showcase/showcase5.png", "img/showcase/showcase6.png",
                          "img/showcase/showcase_close.png", "img/showcase/showcase_close2.png",
                          "img/showcase/showcase_next.png", "img/showcase/showcase_step1.png",
                          "img/showcase/showcase_step2.png", "img/toolsBar_1.png", "img/toolsBar_2.png",
                          "img/top_help.png", "img/top_message.png", "img/top_warning.png",
                          "img/transaction/accountMark.png", "img/transaction/ic_futures_10.png",
                          "img/transaction/ic_futures_11.png",
                          "img/transaction/transaction_card_pattern.png", "img/unread.png",
                          "img/updateBg1.png", "img/updateBg2.png", "img/updateBg2D.png",
                          "img/videoPlayIcon.png"})
        names << QString::fromLatin1(n);
    // None of them is the stand-in for a missing picture.
    const QByteArray missing = ImageMgr::getFile(QStringLiteral("img/close_02.png"));
    // Each name must be in the store, must not return the same bytes as img/close_02.png (the
    // store falls back to that picture for unknown names), and must decode to an image. ASSERT
    // stops at the first absent name.
    for (const QString &n : names) {
        ASSERT_TRUE(ImageMgr::isContain(n)) << n.toStdString();
        EXPECT_NE(ImageMgr::getFile(n), missing) << n.toStdString();
        EXPECT_FALSE(QImage::fromData(ImageMgr::getFile(n)).isNull()) << n.toStdString();
    }
    // Only the Bg fill depends on the skin here. The pictures themselves come from the same bytes
    // in both passes.
    for (int skin : {0, 1}) {
        SkinMgr::setSkinIndex(skin);
        const int cols = 10, cell = 96;
        // Ten 96-pixel cells per row, with the row count rounded up. For example, 81 names would
        // give (81 + 9) / 10 = 9 rows, for a 960 × 864 sheet. RGB32 has no alpha, so the Bg fill
        // shows wherever no picture is drawn.
        QImage sheet(cols * cell, int((names.size() + cols - 1) / cols) * cell, QImage::Format_RGB32);
        sheet.fill(ControlsEnv::skin(ControlsEnv::SkinColor::Bg));
        QPainter p(&sheet);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        for (int i = 0; i < names.size(); ++i) {
            const QImage img = QImage::fromData(ImageMgr::getFile(names[i]));
            // Each cell is inset by 8 pixels on every side, leaving an 80 × 80 box.
            const QRectF box((i % cols) * cell + 8, (i / cols) * cell + 8, cell - 16, cell - 16);
            // Pictures are drawn at half their pixel size, shrunk to the box while keeping their
            // aspect ratio. If the half size already fits, it is used unchanged so small pictures
            // are not enlarged. A 400 × 200 picture halves to 200 × 100 and is shrunk to 80 × 40.
            // A 120 × 60 picture is drawn at 60 × 30.
            QSizeF s = QSizeF(img.size() / 2).scaled(box.size(), Qt::KeepAspectRatio);
            if (img.width() / 2 <= box.width() && img.height() / 2 <= box.height())
                s = QSizeF(img.size() / 2);
            // Centers the drawn size inside the box.
            p.drawImage(QRectF(box.center() - QPointF(s.width() / 2, s.height() / 2), s), img);
        }
        p.end();
        ASSERT_TRUE(sheet.save(QStringLiteral("%1/pictures_%2.png").arg(dir, skin ? QStringLiteral("dark") : QStringLiteral("day"))));
    }
}

// The network picture views in both skins: a picture shown, the placeholder while loading, the
// error view of a refused address, and ImageWidget's packed logo in place of a refused address.
TEST_F(Gallery, RendersNetworkPictureViewsInBothSkins)
{
    const QString dir = QStringLiteral(TESSALY_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    // The global state is reset and initialized here, and reset again at the end, so other tests
    // do not inherit it.
    Global::resetForTest();
    ASSERT_TRUE(Global::Init(QStringLiteral("main")));
    net_test::HttpPeer peer;
    {
        // The served picture is a 160 × 90 two-color gradient encoded as PNG into peer.answer
        // through a QBuffer. It is built in its own scope so the painter and buffer are finished
        // before the peer serves it.
        QImage pic(160, 90, QImage::Format_RGB32);
        QPainter pp(&pic);
        QLinearGradient g(0, 0, 160, 90);
        g.setColorAt(0, QColor(0x4C, 0x7C, 0xF3));
        g.setColorAt(1, QColor(0xFE, 0x72, 0x41));
        pp.fillRect(pic.rect(), g);
        pp.end();
        QBuffer buf(&peer.answer);
        buf.open(QIODevice::WriteOnly);
        pic.save(&buf, "PNG");
    }
    // With silent off, this peer answers requests with the PNG above.
    peer.silent = false;
    CacheConfig config;
    config.name = QStringLiteral("galleryCache");
    // One cache object is shared by every view in both passes through the args.
    CacheManager cache(config);
    for (int skin : {0, 1}) {
        SkinMgr::setSkinIndex(skin);
        BaseControl::applyTheme(qApp, skin);
        Sheet sheet;
        auto *row = new QHBoxLayout(&sheet);
        row->setContentsMargins(24, 24, 24, 24);
        row->setSpacing(24);
        MyCachedNetworkImage::Args a;
        a.cacheManager = &cache;
        a.width = 160;
        a.height = 90;
        a.fit = BoxFit::cover;
        // The placeholder and error views are factories, so each image view builds its own
        // instance.
        a.placeholder = [] { return new LoadingIndicator; };
        a.errorWidget = [](const QString &) {
            return new MyLabel(QStringLiteral("图片加载失败"), ControlsEnv::fontSize(ControlsEnv::FontSize::Small),
                               ControlsEnv::skin(ControlsEnv::SkinColor::TipFont));
        };
        auto *shown = new MyCachedNetworkImage(peer.base() + QStringLiteral("/pic.png"), a);
        // The remaining views are created only after the first one reports Shown, waiting up to 15
        // seconds. ASSERT ends the test if that never happens.
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown->status() == MyCachedNetworkImage::Status::Shown; }, 15000));
        // This second peer is set silent, and the test expects its view to still be Loading when
        // the grab is taken. It is local to the pass, so it outlives the grab.
        net_test::HttpPeer silent;
        silent.silent = true;
        auto *loading = new MyCachedNetworkImage(silent.base() + QStringLiteral("/slow.png"), a);
        // A file: address. The test expects Failed right after construction, without waiting.
        auto *failed = new MyCachedNetworkImage(QStringLiteral("file:///etc/passwd"), a);
        auto *logo = new ImageWidget(QStringLiteral("ftp://127.0.0.1/a.png"), 90, 90);
        for (QWidget *w : {static_cast<QWidget *>(shown), static_cast<QWidget *>(loading),
                           static_cast<QWidget *>(failed), static_cast<QWidget *>(logo)}) {
            // Each view is fixed at its size hint, raised to at least 90 × 90, so the empty
            // placeholder and error views still take up room in the row.
            w->setFixedSize(w->sizeHint().expandedTo(QSize(90, 90)));
            row->addWidget(w);
        }
        EXPECT_EQ(loading->status(), MyCachedNetworkImage::Status::Loading);
        EXPECT_EQ(failed->status(), MyCachedNetworkImage::Status::Failed);
        sheet.adjustSize();
        const QImage img = sheet.grab().toImage();
        ASSERT_TRUE(img.save(QStringLiteral("%1/network_images_%2.png")
                                 .arg(dir, skin ? QStringLiteral("dark") : QStringLiteral("day"))));
    }
    Global::resetForTest();
}
