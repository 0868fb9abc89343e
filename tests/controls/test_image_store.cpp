// The packed picture store: the asset layout, corrupt assets and the shipped pictures.

#include "controls_fixture.h"

#include "app/controls/notices/image_mgr.h"

#include <QtCore/QFile>
#include <QtCore/QtEndian>
#include <QtGui/QImage>

using namespace controls_test;

namespace {
// Writes the little-endian 4-byte integer used for the entry count and the data sizes in the
// asset.
QByteArray le32(qint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}
// Writes the little-endian 2-byte integer used for name lengths.
QByteArray le16(quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    return QByteArray(b, 2);
}
} // namespace

class ImageStore : public ::testing::Test
{
protected:
    void SetUp() override { ImageMgr::clearForTest(); }
    // Reloads the real pictures after clearing, so tests that run later still find them.
    void TearDown() override
    {
        ImageMgr::clearForTest();
        loadPictures();
    }
};

TEST_F(ImageStore, NamesAreUnscrambledAndTheLaterDuplicateWins)
{
    // "abc" is stored as its codes XOR 3.
    QByteArray asset = le32(3);
    // Layout: 4-byte count, then per entry a 2-byte name length, the scrambled name, a 4-byte data
    // size and the data. Two entries share a name, and the second one's v2 replaces v1.
    asset += le16(3) + QByteArray("\x62\x61\x60", 3) + le32(2) + QByteArray("v1");
    asset += le16(3) + QByteArray("\x62\x61\x60", 3) + le32(2) + QByteArray("v2");
    // A zero-length name is a valid entry, which is why the empty string is found below.
    asset += le16(0) + le32(1) + QByteArray("e");
    ASSERT_TRUE(ImageMgr::loadBytes(asset));
    EXPECT_EQ(ImageMgr::getFile(QStringLiteral("abc")), QByteArray("v2"));
    EXPECT_TRUE(ImageMgr::isContain(QString()));
    // Lookup is case-sensitive.
    EXPECT_FALSE(ImageMgr::isContain(QStringLiteral("ABC")));
    // Absent, and no fallback picture either: empty bytes.
    EXPECT_TRUE(ImageMgr::getFile(QStringLiteral("img/none.png")).isEmpty());
}

TEST_F(ImageStore, CorruptAssetsKeepWhatWasReadAndNeverHang)
{
    const QByteArray good = ImageMgr::pack({{QStringLiteral("img/close_02.png"), QByteArray("X")},
                                            {QStringLiteral("img/a.png"), QByteArray("AA")}});
    struct Case {
        const char *what;
        QByteArray asset;
        int kept;
    };
    // The count claims far more entries than exist. Both real entries are kept and loading reports
    // an error.
    QByteArray overCounted = good;
    overCounted.replace(0, 4, le32(0x7FFFFFFF));
    QByteArray negative = ImageMgr::pack({{QStringLiteral("img/close_02.png"), QByteArray("X")}});
    // Appends a second entry with size -5 and patches the count to 2, so only the first entry
    // survives. The oversize case below does the same with a size of 1000.
    negative += le16(1) + QByteArray("\x61", 1) + le32(-5) + QByteArray("zz");
    negative.replace(0, 4, le32(2));
    QByteArray oversize = ImageMgr::pack({{QStringLiteral("img/close_02.png"), QByteArray("X")}});
    oversize += le16(1) + QByteArray("\x61", 1) + le32(1000) + QByteArray("zz");
    oversize.replace(0, 4, le32(2));
    const Case cases[] = {
        {"truncated in the data", good.left(good.size() - 1), 1},
        {"truncated in a name", good.left(4 + 2 + 16 + 4 + 1 + 2 + 3), 1},
        {"over-counted", overCounted, 2},
        {"negative size", negative, 1},
        {"size past the end", oversize, 1},
        {"three bytes", QByteArray("abc"), 0},
    };
    for (const Case &c : cases) {
        ImageMgr::clearForTest();
        QString error;
        EXPECT_FALSE(ImageMgr::loadBytes(c.asset, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
        EXPECT_EQ(ImageMgr::count(), c.kept) << c.what;
    }
    // A missing name falls back to the close picture when that one was read.
    ImageMgr::clearForTest();
    ImageMgr::loadBytes(negative);
    EXPECT_EQ(ImageMgr::getFile(QStringLiteral("img/unknown.png")), QByteArray("X"));
    ImageMgr::clearForTest();
    // A count of zero with no entries is a valid, empty asset.
    EXPECT_TRUE(ImageMgr::loadBytes(le32(0)));
    EXPECT_EQ(ImageMgr::count(), 0);
}

TEST_F(ImageStore, UnreadableFileIsAnErrorNotACrash)
{
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(ImageMgr::load(dir.filePath(QStringLiteral("missing.ext")), &error));
    EXPECT_FALSE(error.isEmpty());
    QFile cut(dir.filePath(QStringLiteral("cut.ext")));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    QFile full(QStringLiteral(TESSALY_TEST_RES_EXT));
    ASSERT_TRUE(full.open(QIODevice::ReadOnly));
    // Only the first half of the shipped asset is written. Loading it fails but keeps the entries
    // read before the cut, so the count is above zero.
    cut.write(full.read(full.size() / 2));
    cut.close();
    EXPECT_FALSE(ImageMgr::load(cut.fileName(), &error));
    EXPECT_GT(ImageMgr::count(), 0);
}

TEST_F(ImageStore, ShippedAssetHoldsEveryPictureTheControlsUse)
{
    ASSERT_TRUE(ImageMgr::load(QStringLiteral(TESSALY_TEST_RES_EXT)));
    QStringList names{QStringLiteral("img/close_02.png"), QStringLiteral("img/addFavDark.png"),
                      QStringLiteral("img/addFavLight.png"), QStringLiteral("img/star01.png"),
                      QStringLiteral("img/star02.png"), QStringLiteral("img/logo.png"),
                      QStringLiteral("img/ic_warn.png"), QStringLiteral("img/flags/defualt.png")};
    // The store must hold 30 loading frames, 0 to 29, and three verify backgrounds with their
    // pieces, 0 to 2.
    for (int i = 0; i < 30; ++i)
        names << QStringLiteral("img/loading/loading%1.png").arg(i);
    for (int i = 0; i < 3; ++i)
        names << QStringLiteral("img/verifyBg%1.jpg").arg(i) << QStringLiteral("img/verify%1.png").arg(i);
    for (const QString &n : names) {
        ASSERT_TRUE(ImageMgr::isContain(n)) << n.toStdString();
        EXPECT_FALSE(QImage::fromData(ImageMgr::getFile(n)).isNull()) << n.toStdString();
    }
}
