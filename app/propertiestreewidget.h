#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QTreeWidget>
#include <QVariant>

// A two-column name/value list: one top-level row per property, in the order given.
// Names never get an editor; values are edited in a line edit, restricted to decimal numbers for
// rows that carry a decimal count. Rows are editable only when the edit triggers include
// double-click at the moment they are filled.
class PropertiesTreeWidget : public QTreeWidget
{
    Q_OBJECT

public:
    using Property = QPair<QString, QVariant>;
    using PropertyList = QList<Property>;

    explicit PropertiesTreeWidget(QWidget* parent = nullptr);
    ~PropertiesTreeWidget() override;

    // Replaces every row. decimals[i], when present and not -1, shows value i as fixed-point text
    // with that many decimals.
    void setProperties(const PropertyList& properties, const QList<int>& decimals = QList<int>());

    [[nodiscard]] QList<QVariant> values() const;
    [[nodiscard]] PropertyList properties() const;

private:
    void applyViewSettings();
};
