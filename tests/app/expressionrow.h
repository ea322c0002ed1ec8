#pragma once

// The parts of a file tab that the expression tests drive and read, found by their object names.

#include <QAbstractItemModel>
#include <QEvent>
#include <QLineEdit>
#include <QObject>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVector>
#include <QWidget>

// Replaces the field's text as a user does, from the keyboard: a text the program sets counts as no
// edit of the user's.
inline void typeInto(QLineEdit* field, const QString& text)
{
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

struct ExpressionRow {
    QTableView* table = nullptr;
    QLineEdit* field = nullptr;
    QToolButton* edit = nullptr;
    QToolButton* apply = nullptr;
    QSortFilterProxyModel* proxy = nullptr;
    QAbstractItemModel* source = nullptr;

    explicit ExpressionRow(QWidget* tab)
        : table(tab->findChild<QTableView*>(QStringLiteral("tracesTableView")))
        , field(tab->findChild<QLineEdit*>(QStringLiteral("traceEditExpressionLineEdit")))
        , edit(tab->findChild<QToolButton*>(QStringLiteral("traceEditButton")))
        , apply(tab->findChild<QToolButton*>(QStringLiteral("traceEditApplyButton")))
        , proxy(qobject_cast<QSortFilterProxyModel*>(table->model()))
        , source(proxy->sourceModel())
    {
    }

    // Makes the cell of `sourceColumn` in the table's first row current and opens the edit, the
    // field showing that cell's value.
    void openEdit(int sourceColumn)
    {
        table->setCurrentIndex(proxy->mapFromSource(source->index(proxy->mapToSource(proxy->index(0, 0)).row(), sourceColumn)));
        edit->click();
    }

    // Opens the edit as above and types `text` into the field.
    void openEdit(int sourceColumn, const QString& text)
    {
        openEdit(sourceColumn);
        typeInto(field, text);
    }

    [[nodiscard]] QVector<int> values(int sourceColumn) const
    {
        QVector<int> column;
        for (int row = 0; row < source->rowCount(); ++row)
            column << source->data(source->index(row, sourceColumn)).toInt();
        return column;
    }

    [[nodiscard]] QStringList texts(int sourceColumn) const
    {
        QStringList column;
        for (int row = 0; row < source->rowCount(); ++row)
            column << source->data(source->index(row, sourceColumn)).toString();
        return column;
    }
};

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget* widget)
    {
        widget->installEventFilter(this);
    }

    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};
