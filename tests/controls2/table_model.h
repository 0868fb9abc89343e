/*
 * Row and column counts are fixed at construction, and every cell and header is computed on
 * demand, so the model stores nothing per cell.
 */
#pragma once
// A plain table model of generated quote-like cells for the data table's tests and gallery.

#include <QtCore/QAbstractTableModel>

class QuoteLikeModel : public QAbstractTableModel
{
public:
    QuoteLikeModel(int rows, int columns) : m_rows(rows), m_columns(columns) {}
    // A valid parent yields zero rows and columns, which keeps the model a flat table.
    int rowCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex &p = {}) const override
    {
        return p.isValid() ? 0 : m_columns;
    }
    QVariant data(const QModelIndex &i, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        if (i.column() == 0)
            return QStringLiteral("SYM%1").arg(i.row(), 4, 10, QLatin1Char('0'));
        // Row 2, column 1: (14 + 13) % 997 = 27, and 27 / 10.0 = 2.7, shown as "102.70". Values
        // run from 100.00 to 199.60.
        return QString::number(100 + (i.row() * 7 + i.column() * 13) % 997 / 10.0, 'f', 2);
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        // Only horizontal display headers exist: "Name" for section 0 and "Col N" for every other
        // section.
        return section == 0 ? QStringLiteral("Name") : QStringLiteral("Col %1").arg(section);
    }

private:
    int m_rows, m_columns;
};
