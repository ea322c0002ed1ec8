/*
 * Tests PropertiesTreeWidget, a two-column Name/Value tree filled by setProperties from name/value
 * pairs plus an optional list of per-row decimal counts. Results are read back through
 * properties(), values() and the item data roles, where column 1 holds the formatted value and
 * Qt::UserRole holds the decimal count. Interaction tests show the widget and wait until it is
 * exposed. They then drive mouse events into the viewport through the helpers below, and treat any
 * QLineEdit child of the viewport as an open editor. The delegate test calls createEditor
 * directly, without showing the widget.
 */
#include "propertiestreewidget.h"

#include <QDoubleValidator>
#include <QLineEdit>
#include <QtTest>

#include <memory>

namespace {

// Point in viewport coordinates at the middle of a cell; it is only meaningful once the tree is
// shown and laid out.
QPoint cellCentre(const QTreeWidget& tree, int row, int column)
{
    return tree.visualRect(tree.model()->index(row, column)).center();
}

// A double-click as a window system delivers it: press, release, double-click, release.
void doubleClick(QTreeWidget& tree, int row, int column)
{
    const QPoint position = cellCentre(tree, row, column);
    // The click supplies the press that the view pairs with the following double-click, so a bare
    // double-click event would not stand in for a real one.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, position);
    // The global position is derived from the same local point, so both coordinates of the event
    // agree.
    QMouseEvent event(QEvent::MouseButtonDblClick, position, tree.viewport()->mapToGlobal(position),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree.viewport(), &event);
    // The closing release leaves no button held for the next step of a test.
    QTest::mouseRelease(tree.viewport(), Qt::LeftButton, {}, position);
}

QLineEdit* openEditor(QTreeWidget& tree)
{
    // findChild searches recursively and returns the first match, so nullptr means no editor is
    // open.
    return tree.viewport()->findChild<QLineEdit*>();
}

} // namespace

class TestPropertiesTreeWidget : public QObject
{
    Q_OBJECT

private slots:
    void valuesShowWithTheirDecimalCount_data();
    void valuesShowWithTheirDecimalCount();
    void fillingReplacesEveryRowAndKeepsTheHeaders();
    void rowsCanNeitherBeSelectedNorEditedWithEditTriggersOff();
    void doubleClickEditsValuesButNeverNames();
    void decimalCountRestrictsTheEditorToNumbers();
};

// Each row gives the stored value, the decimal list passed to setProperties, the expected column-1
// data and the expected UserRole count; e.g. 3.14159 with {2} becomes the string "3.14", while an
// empty list leaves the double untouched with count -1.
void TestPropertiesTreeWidget::valuesShowWithTheirDecimalCount_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QList<int>>("decimals");
    QTest::addColumn<QVariant>("shown");
    QTest::addColumn<int>("decimalCount");

    QTest::newRow("two decimals") << QVariant(3.14159) << QList<int>{2} << QVariant("3.14") << 2;
    QTest::newRow("no decimals") << QVariant(3.14159) << QList<int>{0} << QVariant("3") << 0;
    QTest::newRow("no count keeps the value") << QVariant(3.14159) << QList<int>{} << QVariant(3.14159) << -1;
    QTest::newRow("explicit -1 keeps the value") << QVariant(7) << QList<int>{-1} << QVariant(7) << -1;
    QTest::newRow("text that is no number counts as 0") << QVariant("abc") << QList<int>{2} << QVariant("0.00") << 2;
}

void TestPropertiesTreeWidget::valuesShowWithTheirDecimalCount()
{
    QFETCH(QVariant, value);
    QFETCH(QList<int>, decimals);
    QFETCH(QVariant, shown);
    QFETCH(int, decimalCount);

    PropertiesTreeWidget tree;
    // A single row takes the first entry of decimals, if there is one.
    tree.setProperties({{"Name", value}}, decimals);
    QCOMPARE(tree.topLevelItemCount(), 1);
    const QTreeWidgetItem* item = tree.topLevelItem(0);
    QCOMPARE(item->data(0, Qt::DisplayRole), QVariant("Name"));
    QCOMPARE(item->data(1, Qt::DisplayRole), shown);
    QCOMPARE(item->data(1, Qt::EditRole), shown);
    QCOMPARE(item->data(1, Qt::UserRole), QVariant(decimalCount));
    // values() returns the formatted column-1 data, not the value passed in.
    QCOMPARE(tree.values(), QList<QVariant>{shown});
}

void TestPropertiesTreeWidget::fillingReplacesEveryRowAndKeepsTheHeaders()
{
    PropertiesTreeWidget tree;
    const PropertiesTreeWidget::PropertyList first{{"File name", "a.sgy"}, {"Traces", 12}, {"Size", 3.5}};
    // Only two counts for three rows, yet the properties still round-trip unchanged.
    tree.setProperties(first, {-1, -1});
    QCOMPARE(tree.properties(), first);

    const PropertiesTreeWidget::PropertyList second{{"Errors", "none"}};
    tree.setProperties(second);
    QCOMPARE(tree.properties(), second);

    // Clearing removes every row but leaves the header labels, zero indentation and disabled
    // sorting in place.
    tree.setProperties({});
    QCOMPARE(tree.topLevelItemCount(), 0);
    QCOMPARE(tree.columnCount(), 2);
    QCOMPARE(tree.headerItem()->text(0), QString("Name"));
    QCOMPARE(tree.headerItem()->text(1), QString("Value"));
    QCOMPARE(tree.indentation(), 0);
    QVERIFY(!tree.isSortingEnabled());
}

void TestPropertiesTreeWidget::rowsCanNeitherBeSelectedNorEditedWithEditTriggersOff()
{
    PropertiesTreeWidget tree;
    tree.setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree.setProperties({{"Revision", 1}, {"Traces", 2}});
    tree.resize(400, 200);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));

    // With no edit triggers, rows are enabled but lose both the selectable and the editable flag.
    const Qt::ItemFlags flags = tree.topLevelItem(1)->flags();
    QVERIFY(!flags.testFlag(Qt::ItemIsSelectable));
    QVERIFY(!flags.testFlag(Qt::ItemIsEditable));
    QVERIFY(flags.testFlag(Qt::ItemIsEnabled));

    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, cellCentre(tree, 1, 1));
    doubleClick(tree, 1, 1);
    QVERIFY(tree.selectedItems().isEmpty());
    QCOMPARE(openEditor(tree), nullptr);
}

void TestPropertiesTreeWidget::doubleClickEditsValuesButNeverNames()
{
    PropertiesTreeWidget tree;
    tree.setEditTriggers(QAbstractItemView::DoubleClicked);
    tree.setProperties({{"Revision", 1}, {"Traces", 250}});
    tree.resize(400, 200);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    // The same rows get both flags once a double-click trigger is set before filling.
    QCOMPARE(tree.topLevelItem(0)->flags(), Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);

    // The name column opens no editor, even though the item is flagged editable.
    doubleClick(tree, 1, 0);
    QCOMPARE(openEditor(tree), nullptr);

    doubleClick(tree, 1, 1);
    QLineEdit* editor = openEditor(tree);
    QVERIFY(editor);
    QCOMPARE(editor->text(), QString("250"));
    editor->setText("300");
    QTest::keyClick(editor, Qt::Key_Return); // commits through a queued call
    // QTRY_VERIFY keeps processing events until the queued commit has closed the editor.
    QTRY_VERIFY(!openEditor(tree));

    const QVariant stored = tree.topLevelItem(1)->data(1, Qt::EditRole);
    // The committed text is stored as a QString, not converted back to the original int, so
    // values() below mixes an int and a string.
    QCOMPARE(stored.userType(), int(QMetaType::QString));
    QCOMPARE(stored, QVariant("300"));
    QCOMPARE(tree.topLevelItem(1)->data(1, Qt::DisplayRole), QVariant("300"));
    QCOMPARE(tree.values(), (QList<QVariant>{1, "300"}));
}

void TestPropertiesTreeWidget::decimalCountRestrictsTheEditorToNumbers()
{
    PropertiesTreeWidget tree;
    // Row 0 has count 2, row 1 has count 0, and row 2 has no count, so it gets -1.
    tree.setProperties({{"Interval", 4.0}, {"Whole", 4.0}, {"Text", "x"}}, {2, 0});
    QWidget parent;
    const QStyleOptionViewItem option;
    QAbstractItemDelegate* delegate = tree.itemDelegateForColumn(1);
    QVERIFY(delegate);

    // The editor is declared after parent, so unique_ptr deletes it first and it detaches from
    // parent before parent's own destruction.
    std::unique_ptr<QWidget> editor(delegate->createEditor(&parent, option, tree.model()->index(0, 1)));
    auto* lineEdit = qobject_cast<QLineEdit*>(editor.get());
    QVERIFY(lineEdit);
    const auto* validator = qobject_cast<const QDoubleValidator*>(lineEdit->validator());
    QVERIFY(validator);
    QCOMPARE(validator->decimals(), 2);
    QCOMPARE(validator->notation(), QDoubleValidator::StandardNotation);
    int position = 0;
    QString text = "4.123";
    // Three decimals exceed the limit of 2, so the validator rejects the text outright.
    QCOMPARE(validator->validate(text, position), QValidator::Invalid);
    text = "abc";
    QCOMPARE(validator->validate(text, position), QValidator::Invalid);

    // A count of 0 and a missing count both give a plain QLineEdit with no validator.
    for (const int row : {1, 2}) {
        std::unique_ptr<QWidget> plain(delegate->createEditor(&parent, option, tree.model()->index(row, 1)));
        QVERIFY(qobject_cast<QLineEdit*>(plain.get()));
        QCOMPARE(qobject_cast<QLineEdit*>(plain.get())->validator(), nullptr);
    }
    // The name column's delegate refuses to create any editor.
    QCOMPARE(tree.itemDelegateForColumn(0)->createEditor(&parent, option, tree.model()->index(0, 0)), nullptr);
}

// QTEST_MAIN creates the QApplication that the widget tests need.
QTEST_MAIN(TestPropertiesTreeWidget)
#include "tst_propertiestreewidget.moc"
