/*
 * Builds a dark widget that fills its own background, with a bold 28-point program name over an
 * identity line, both centred between two stretches.
 */
#include "app/shell/placeholder_view.h"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderView::PlaceholderView(const QString& key, int index, const QString& title, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("placeholderView"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x1e, 0x22, 0x2a));
    p.setColor(QPalette::WindowText, QColor(0xd8, 0xdc, 0xe4));
    setPalette(p);

    auto* name = new QLabel(QStringLiteral("Tessaly"), this);
    QFont big = name->font();
    big.setPointSize(28);
    big.setBold(true);
    name->setFont(big);
    name->setAlignment(Qt::AlignCenter);

    // For key chart2 and index 2 this reads window "chart2", index 2. A non-empty title adds a
    // second line.
    QString line = QStringLiteral("window \"%1\", index %2").arg(key).arg(index);
    if (!title.isEmpty())
        line += QStringLiteral("\n") + title;
    auto* identity = new QLabel(line, this);
    identity->setObjectName(QStringLiteral("windowIdentity"));
    identity->setAlignment(Qt::AlignCenter);

    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(name);
    layout->addWidget(identity);
    layout->addStretch();
    setMinimumSize(320, 200);
}
